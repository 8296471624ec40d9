#pragma once
// Zip archives for tests, written by Python's zipfile (Debian's /usr/bin/python3), so
// that the archives the engine reads come from another writer than the one it reads
// with. makeZipFixtures writes into a directory:
// - sample.zip: "a.txt" stored ("stored text"), "big.txt" deflated ("deflate me " x
//   1000), "empty.txt" stored and empty, the folder "dir/" and "dir/inner.txt" deflated
//   ("inner"), in that order;
// - crc.zip: sample.zip with one byte of a.txt's stored data changed, so that its CRC
//   no longer matches;
// - inflate.zip: sample.zip with big.txt's deflated data overwritten in its middle;
// - oversized.zip: sample.zip whose central directory claims 2^31 bytes for a.txt;
// - lying.zip: sample.zip whose central directory claims 1 GB for a.txt;
// - overlimit.zip: sample.zip whose central directory claims 256 MiB and a byte for a.txt;
// - notzip.txt: a text file.
#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace omsa_test {

inline constexpr const char* kZipFixtureScript = R"PY(
import struct, sys, zipfile
out = sys.argv[1]
sample = out + '/sample.zip'
with zipfile.ZipFile(sample, 'w') as z:
    z.writestr(zipfile.ZipInfo('a.txt'), b'stored text', compress_type=zipfile.ZIP_STORED)
    z.writestr('big.txt', b'deflate me ' * 1000, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('empty.txt', b'', compress_type=zipfile.ZIP_STORED)
    z.writestr(zipfile.ZipInfo('dir/'), b'')
    z.writestr('dir/inner.txt', b'inner', compress_type=zipfile.ZIP_DEFLATED)
data = bytearray(open(sample, 'rb').read())

def write(name, blob):
    open(out + '/' + name, 'wb').write(bytes(blob))

crc = bytearray(data)
at = crc.index(b'stored text')
crc[at] ^= 0x20
write('crc.zip', crc)

with zipfile.ZipFile(sample) as z:
    info = z.getinfo('big.txt')
local = info.header_offset
name_len, extra_len = struct.unpack('<HH', data[local + 26:local + 30])
start = local + 30 + name_len + extra_len
broken = bytearray(data)
for i in range(start + info.compress_size // 2, start + info.compress_size // 2 + 8):
    broken[i] = 0xFF
write('inflate.zip', broken)

def claim(size):
    blob = bytearray(data)
    central = blob.index(b'PK\x01\x02')  # a.txt is the first entry
    blob[central + 24:central + 28] = struct.pack('<I', size)
    return blob
write('oversized.zip', claim(0x80000000))
write('lying.zip', claim(1 << 30))
write('overlimit.zip', claim((256 << 20) + 1))
open(out + '/notzip.txt', 'w').write('not an archive\n')
)PY";

// Writes the fixtures into dir; false when Python failed.
inline bool makeZipFixtures(const std::string& dir) {
    writeFile(dir + "/make_zips.py", kZipFixtureScript);
    const std::string command = "/usr/bin/python3 " + dir + "/make_zips.py " + dir;
    return std::system(command.c_str()) == 0;
}

}  // namespace omsa_test
