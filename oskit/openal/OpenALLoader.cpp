// OpenAL Soft, loaded when sound is first made rather than with the program: a run that
// plays nothing never maps it, nor the sound-system libraries it brings. Each OpenAL
// function the program uses is defined here with OpenAL's own signature and forwards to
// the library's function, found on first use. When the library cannot be loaded (said
// once on standard error), every call fails as OpenAL fails without a device: no device,
// no context, no names, AL_INVALID_OPERATION.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "oskit/LazyLibrary.h"

namespace {

oskit::LazyLibrary& openalLibrary() {
    static oskit::LazyLibrary library("libopenal.so.1", "OpenAL");
    return library;
}

}  // namespace

// The library's function of the same name, or null.
#define AL_REAL(name) static const auto real = openalLibrary().resolve<decltype(&::name)>(#name)
// Calls it when there is one (for functions without a result).
#define AL_FORWARD(name, ...)            \
    AL_REAL(name);                       \
    if (real != nullptr) real(__VA_ARGS__)

extern "C" {

ALCdevice* alcOpenDevice(const ALCchar* name) {
    AL_REAL(alcOpenDevice);
    return real != nullptr ? real(name) : nullptr;
}

ALCdevice* alcLoopbackOpenDeviceSOFT(const ALCchar* name) {
    AL_REAL(alcLoopbackOpenDeviceSOFT);
    return real != nullptr ? real(name) : nullptr;
}

ALCboolean alcCloseDevice(ALCdevice* device) {
    AL_REAL(alcCloseDevice);
    return real != nullptr ? real(device) : ALC_FALSE;
}

ALCboolean alcIsRenderFormatSupportedSOFT(ALCdevice* device, ALCsizei frequency, ALCenum channels, ALCenum type) {
    AL_REAL(alcIsRenderFormatSupportedSOFT);
    return real != nullptr ? real(device, frequency, channels, type) : ALC_FALSE;
}

void alcRenderSamplesSOFT(ALCdevice* device, ALCvoid* buffer, ALCsizei samples) {
    AL_FORWARD(alcRenderSamplesSOFT, device, buffer, samples);
}

ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attributes) {
    AL_REAL(alcCreateContext);
    return real != nullptr ? real(device, attributes) : nullptr;
}

void alcDestroyContext(ALCcontext* context) { AL_FORWARD(alcDestroyContext, context); }

ALCcontext* alcGetCurrentContext(void) {
    // No context can be current before the library is loaded: asking loads nothing.
    if (!openalLibrary().loaded()) return nullptr;
    AL_REAL(alcGetCurrentContext);
    return real != nullptr ? real() : nullptr;
}

ALCboolean alcMakeContextCurrent(ALCcontext* context) {
    AL_REAL(alcMakeContextCurrent);
    return real != nullptr ? real(context) : ALC_FALSE;
}

ALCboolean alcSetThreadContext(ALCcontext* context) {
    AL_REAL(alcSetThreadContext);
    return real != nullptr ? real(context) : ALC_FALSE;
}

ALenum alGetError(void) {
    AL_REAL(alGetError);
    return real != nullptr ? real() : AL_INVALID_OPERATION;
}

void alGenBuffers(ALsizei n, ALuint* buffers) { AL_FORWARD(alGenBuffers, n, buffers); }

void alDeleteBuffers(ALsizei n, const ALuint* buffers) { AL_FORWARD(alDeleteBuffers, n, buffers); }

ALboolean alIsBuffer(ALuint buffer) {
    AL_REAL(alIsBuffer);
    return real != nullptr ? real(buffer) : AL_FALSE;
}

void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency) {
    AL_FORWARD(alBufferData, buffer, format, data, size, frequency);
}

void alGenSources(ALsizei n, ALuint* sources) { AL_FORWARD(alGenSources, n, sources); }

void alDeleteSources(ALsizei n, const ALuint* sources) { AL_FORWARD(alDeleteSources, n, sources); }

ALboolean alIsSource(ALuint source) {
    AL_REAL(alIsSource);
    return real != nullptr ? real(source) : AL_FALSE;
}

void alSourcef(ALuint source, ALenum param, ALfloat value) { AL_FORWARD(alSourcef, source, param, value); }

void alSourcei(ALuint source, ALenum param, ALint value) { AL_FORWARD(alSourcei, source, param, value); }

void alGetSourcei(ALuint source, ALenum param, ALint* value) { AL_FORWARD(alGetSourcei, source, param, value); }

void alSourcePlay(ALuint source) { AL_FORWARD(alSourcePlay, source); }

void alSourcePause(ALuint source) { AL_FORWARD(alSourcePause, source); }

void alSourceStop(ALuint source) { AL_FORWARD(alSourceStop, source); }

void alSourceQueueBuffers(ALuint source, ALsizei n, const ALuint* buffers) {
    AL_FORWARD(alSourceQueueBuffers, source, n, buffers);
}

void alSourceUnqueueBuffers(ALuint source, ALsizei n, ALuint* buffers) {
    AL_FORWARD(alSourceUnqueueBuffers, source, n, buffers);
}

}  // extern "C"
