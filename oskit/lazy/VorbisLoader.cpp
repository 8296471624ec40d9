// vorbisfile, loaded when the first Ogg Vorbis stream is opened rather than with the
// program: a run that plays no music or Ogg sound never maps it nor libvorbis and libogg.
// Without the library no stream opens (OV_EREAD) and every other call fails as
// vorbisfile fails on a stream it does not hold.
#include <vorbis/vorbisfile.h>

#include "oskit/LazyLibrary.h"

OSKIT_LAZY_LIBRARY(vorbisfileLibrary, "libvorbisfile.so.3", "vorbisfile")

extern "C" {

int ov_open_callbacks(void* source, OggVorbis_File* vf, const char* initial, long initialBytes,
                      ov_callbacks callbacks) {
    OSKIT_LAZY_CALL(vorbisfileLibrary(), ov_open_callbacks, OV_EREAD, source, vf, initial, initialBytes,
                    callbacks);
}

int ov_clear(OggVorbis_File* vf) { OSKIT_LAZY_CALL(vorbisfileLibrary(), ov_clear, 0, vf); }

vorbis_info* ov_info(OggVorbis_File* vf, int link) { OSKIT_LAZY_CALL(vorbisfileLibrary(), ov_info, nullptr, vf, link); }

long ov_read(OggVorbis_File* vf, char* buffer, int length, int bigEndian, int word, int sign, int* bitstream) {
    OSKIT_LAZY_CALL(vorbisfileLibrary(), ov_read, OV_EINVAL, vf, buffer, length, bigEndian, word, sign, bitstream);
}

ogg_int64_t ov_pcm_total(OggVorbis_File* vf, int link) {
    OSKIT_LAZY_CALL(vorbisfileLibrary(), ov_pcm_total, OV_EINVAL, vf, link);
}

double ov_time_total(OggVorbis_File* vf, int link) {
    OSKIT_LAZY_CALL(vorbisfileLibrary(), ov_time_total, OV_EINVAL, vf, link);
}

int ov_pcm_seek(OggVorbis_File* vf, ogg_int64_t position) {
    OSKIT_LAZY_CALL(vorbisfileLibrary(), ov_pcm_seek, OV_EINVAL, vf, position);
}

int ov_time_seek(OggVorbis_File* vf, double position) {
    OSKIT_LAZY_CALL(vorbisfileLibrary(), ov_time_seek, OV_EINVAL, vf, position);
}

}  // extern "C"
