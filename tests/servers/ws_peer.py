#!/usr/bin/python3
"""A WebSocket server on 127.0.0.1 for tests (python3-websockets).

Usage: ws_peer.py [--tls CERT KEY]

Binds a free port and prints "PORT n" on the first line of standard output, then one
line per event, flushed at once:
  HANDSHAKE path=P host=H origin=O protocol=S   (a header that is missing shows "-")
  RECV text N | RECV binary N                   (every message received, N its bytes)
  RECV close C                                  (a close frame of the client that is not
                                                answered, C its code: see /mute)
  CLOSED code=C clean|unclean                   (C the close code the client sent, 1006
                                                when it sent none; clean when close frames
                                                went both ways)

Every message is echoed as it came (an empty one too), except these texts, which ask
for frames of a given shape:
  peer:fragments   one text message "frément" over three frames (FIN=0, continuation,
                   final continuation), the two bytes of "é" split between the first two
  peer:large       one text frame of 200000 bytes: "L" * 199999 + "!"
  peer:binary      one binary frame of the bytes 00 01 02 FF
  peer:bad-utf8    one text frame holding the byte FF, which is no UTF-8
  peer:close       the server closes the connection (code 1000)
  peer:flood       nine binary messages of 8 MiB each, as fast as the connection takes them
  peer:deaf        the server reads nothing more: a close frame of the client is never
                   answered

A connection to the path /mute is served as any other, but its close frame is never
answered: the server says RECV close and keeps the connection until the client drops it.
"""
import asyncio
import ssl
import sys

import websockets
from websockets.frames import OP_CONT, OP_TEXT


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


async def log_request(path, headers):
    def header(name):
        return headers.get(name, "-")

    say("HANDSHAKE path=%s host=%s origin=%s protocol=%s"
        % (path, header("Host"), header("Origin"), header("Sec-WebSocket-Protocol")))
    return None


def mute_close(ws):
    # The library answers a close frame through write_close_frame, which also sends the
    # server's own close when the handler ends: it reports the client's close frame once
    # and waits, without writing, until the connection is gone.
    reported = False

    async def hold(close, data=None):
        nonlocal reported
        if ws.close_rcvd is not None and not reported:
            reported = True
            say("RECV close %d" % ws.close_rcvd.code)
        await asyncio.shield(ws.connection_lost_waiter)

    ws.write_close_frame = hold


async def answer(ws, message):
    if isinstance(message, bytes):
        await ws.send(message)
    elif message == "peer:fragments":
        await ws.write_frame(False, OP_TEXT, b"fr\xc3")
        await ws.write_frame(False, OP_CONT, b"\xa9m")
        await ws.write_frame(True, OP_CONT, b"ent")
    elif message == "peer:large":
        await ws.send("L" * 199999 + "!")
    elif message == "peer:binary":
        await ws.send(b"\x00\x01\x02\xff")
    elif message == "peer:bad-utf8":
        await ws.write_frame(True, OP_TEXT, b"\xff")
    elif message == "peer:close":
        await ws.close(1000)
    elif message == "peer:flood":
        block = bytes(8 << 20)
        for _ in range(9):
            await ws.send(block)
    elif message == "peer:deaf":
        ws.transport.pause_reading()
    else:
        await ws.send(message)


async def serve_one(ws, path=None):
    # Before the library reads the first frame.
    if ws.path == "/mute":
        mute_close(ws)
    try:
        async for message in ws:
            if isinstance(message, bytes):
                say("RECV binary %d" % len(message))
            else:
                say("RECV text %d" % len(message.encode("utf-8")))
            # An answer the closing connection no longer takes is dropped: the messages
            # that came before the client's close frame are still read and reported.
            try:
                await answer(ws, message)
            except websockets.ConnectionClosed:
                pass
    except websockets.ConnectionClosed:
        pass
    clean = ws.close_rcvd is not None and ws.close_sent is not None
    say("CLOSED code=%s %s" % (ws.close_code if ws.close_code is not None else "-", "clean" if clean else "unclean"))


async def main():
    context = None
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
    server = await websockets.serve(serve_one, "127.0.0.1", 0, ssl=context, process_request=log_request,
                                    max_size=None, compression=None)
    say("PORT %d" % server.sockets[0].getsockname()[1])
    await asyncio.Future()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
