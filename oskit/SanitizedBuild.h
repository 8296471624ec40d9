#pragma once
// Whether this build runs under a sanitizer (AddressSanitizer and its leak check,
// ThreadSanitizer, MemorySanitizer). Their checks run at the end of the process and need
// it to end the ordinary way, with the threads it started ended first; elsewhere the end
// of the process may take what is left with it at once.
namespace oskit {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(leak_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace oskit
