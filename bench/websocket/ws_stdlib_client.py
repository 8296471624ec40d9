#!/usr/bin/python3
"""The reference client of the WebSocket benchmark, on Python's standard library only.

Usage: ws_stdlib_client.py PORT COUNT SIZE ROUNDS

Connects to ws://127.0.0.1:PORT/, sends COUNT text messages of SIZE bytes at once (each
framed and sent by a call of its own) and reads their COUNT echoes, then makes ROUNDS
single round trips one after the other. Prints "burst MS" (first send to last echo) and
"rtt MS" (the median round trip).
"""
import base64
import os
import socket
import statistics
import struct
import sys
import threading
import time


def frame(payload):
    """A masked text frame; the mask is applied with one big-integer XOR."""
    mask = os.urandom(4)
    n = len(payload)
    if n < 126:
        head = struct.pack("!BB", 0x81, 0x80 | n)
    elif n < 65536:
        head = struct.pack("!BBH", 0x81, 0x80 | 126, n)
    else:
        head = struct.pack("!BBQ", 0x81, 0x80 | 127, n)
    keys = (mask * (n // 4 + 1))[:n]
    masked = (int.from_bytes(payload, "big") ^ int.from_bytes(keys, "big")).to_bytes(n, "big")
    return head + mask + masked


class Reader:
    def __init__(self, sock):
        self.sock = sock
        self.buf = bytearray()

    def need(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise EOFError
            self.buf += chunk

    def message(self):
        self.need(2)
        n = self.buf[1] & 0x7F
        at = 2
        if n == 126:
            self.need(4)
            n = struct.unpack("!H", self.buf[2:4])[0]
            at = 4
        elif n == 127:
            self.need(10)
            n = struct.unpack("!Q", self.buf[2:10])[0]
            at = 10
        self.need(at + n)
        payload = bytes(self.buf[at:at + n])
        del self.buf[:at + n]
        return payload


def main():
    port, count, size, rounds = (int(a) for a in sys.argv[1:5])
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % key).encode())
    response = b""
    while b"\r\n\r\n" not in response:
        response += sock.recv(4096)
    reader = Reader(sock)
    reader.buf += response.split(b"\r\n\r\n", 1)[1]

    # As a script does: each message is framed and sent by a call of its own, from a
    # thread of its own while this one reads the echoes, as both ends must move at once.
    message = b"x" * size

    def send_all():
        for _ in range(count):
            sock.sendall(frame(message))

    start = time.perf_counter()
    sender = threading.Thread(target=send_all)
    sender.start()
    for _ in range(count):
        reader.message()
    sender.join()
    burst = (time.perf_counter() - start) * 1000.0

    trips = []
    for _ in range(rounds):
        t = time.perf_counter()
        sock.sendall(frame(b"r"))
        reader.message()
        trips.append((time.perf_counter() - t) * 1000.0)
    print("burst %.3f" % burst)
    print("rtt %.3f" % statistics.median(trips))
    sock.close()


if __name__ == "__main__":
    main()
