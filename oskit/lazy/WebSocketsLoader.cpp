// libwebsockets, loaded when a script first opens a WebSocket rather than with the
// program. Without the library no context is made (the connection fails as when
// libwebsockets refuses one) and every other call fails as the library fails.
#include <libwebsockets.h>

#include "oskit/LazyLibrary.h"

// Forwards the libwebsockets calls the program makes to the library, each naming its own result
// for when there is none. Functions that return a pointer give null and those that report success
// give -1, while the three that answer a question about a connection give the answer that lets the
// caller finish.
OSKIT_LAZY_LIBRARY(websocketsLibrary, "libwebsockets.so.17", "libwebsockets")

extern "C" {

void lws_set_log_level(int level, void (*emit)(int level, const char* line)) {
    OSKIT_LAZY_CALL_VOID(websocketsLibrary(), lws_set_log_level, level, emit);
}

lws_context* lws_create_context(const lws_context_creation_info* info) {
    OSKIT_LAZY_CALL(websocketsLibrary(), lws_create_context, nullptr, info);
}

void lws_context_destroy(lws_context* context) {
    OSKIT_LAZY_CALL_VOID(websocketsLibrary(), lws_context_destroy, context);
}

lws_vhost* lws_create_vhost(lws_context* context, const lws_context_creation_info* info) {
    OSKIT_LAZY_CALL(websocketsLibrary(), lws_create_vhost, nullptr, context, info);
}

int lws_set_proxy(lws_vhost* vhost, const char* proxy) {
    OSKIT_LAZY_CALL(websocketsLibrary(), lws_set_proxy, -1, vhost, proxy);
}

void* lws_context_user(lws_context* context) {
    OSKIT_LAZY_CALL(websocketsLibrary(), lws_context_user, nullptr, context);
}

lws* lws_client_connect_via_info(const lws_client_connect_info* info) {
    OSKIT_LAZY_CALL(websocketsLibrary(), lws_client_connect_via_info, nullptr, info);
}

lws_context* lws_get_context(const lws* wsi) { OSKIT_LAZY_CALL(websocketsLibrary(), lws_get_context, nullptr, wsi); }

// The fallback is negative, so a loop that services the context while the result is not negative
// ends instead of spinning.
int lws_service(lws_context* context, int timeoutMs) {
    OSKIT_LAZY_CALL(websocketsLibrary(), lws_service, -1, context, timeoutMs);
}

void lws_cancel_service(lws_context* context) {
    OSKIT_LAZY_CALL_VOID(websocketsLibrary(), lws_cancel_service, context);
}

// libwebsockets writes its frame header in front of the payload, so buffer must have LWS_PRE
// writable bytes before it; the forwarder adds no room of its own.
int lws_write(lws* wsi, unsigned char* buffer, size_t length, lws_write_protocol protocol) {
    OSKIT_LAZY_CALL(websocketsLibrary(), lws_write, -1, wsi, buffer, length, protocol);
}

void lws_set_timer_usecs(lws* wsi, lws_usec_t usecs) {
    OSKIT_LAZY_CALL_VOID(websocketsLibrary(), lws_set_timer_usecs, wsi, usecs);
}

int lws_callback_on_writable(lws* wsi) { OSKIT_LAZY_CALL(websocketsLibrary(), lws_callback_on_writable, -1, wsi); }

void lws_close_reason(lws* wsi, lws_close_status status, unsigned char* buffer, size_t length) {
    OSKIT_LAZY_CALL_VOID(websocketsLibrary(), lws_close_reason, wsi, status, buffer, length);
}

// 1 means the pipe is choked, so a caller that asks first holds its data back.
int lws_send_pipe_choked(lws* wsi) { OSKIT_LAZY_CALL(websocketsLibrary(), lws_send_pipe_choked, 1, wsi); }

// 1 marks the message as complete, so a caller gathering fragments does not wait for another.
int lws_is_final_fragment(lws* wsi) { OSKIT_LAZY_CALL(websocketsLibrary(), lws_is_final_fragment, 1, wsi); }

// 0 means a text frame.
int lws_frame_is_binary(lws* wsi) { OSKIT_LAZY_CALL(websocketsLibrary(), lws_frame_is_binary, 0, wsi); }

}  // extern "C"
