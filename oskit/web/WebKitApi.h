/*
 * Turns one list of function names into a table of typed pointers; the same list, expanded again
 * in WebKitApi.cpp, fills that table, so members and lookups cannot drift apart.
 * WebEngine::start() asks webKitApi() for the table first and gives up on null. A page reaches it
 * through WebEngine::api(), while callbacks that may come after their page has gone call
 * webKitApi() afresh and leave the page alone. Those callbacks do not test for null, because a
 * page is built on an engine that already has its table. Once filled the table is only read, so it
 * needs no lock.
 */
#pragma once
// The functions of WebKitGTK, and of GTK, GDK, cairo, libsoup and JavaScriptCore beneath
// it, that the web engine calls: found by name in libwebkit2gtk-4.1, which is mapped the
// first time a web view needs its engine (a program that shows no page maps none of
// them). They are reached through this table, never under their own names, so that no
// function of ours stands in the way of the library's calls among its own. GLib and
// GObject are called directly: the scripting engine maps them with the program anyway.
//
// Only web/ includes this header: the engine thread is the only caller.
#include <webkit2/webkit2.h>

namespace oskit::web {

// F is the name of a macro that takes one function name. To call a further library function, add
// its name here: the member and the lookup both follow. The name must be declared by the headers
// included above, or decltype does not compile, and the installed library must have it, or
// webKitApi() returns null and no web view works at all, even if that function would rarely be
// called. List a name once, as a second entry would declare the same member twice. Order is free,
// since lookup goes by name. Enum constants such as WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER need no
// entry: they are compiled in.
#define OSKIT_WEBKIT_FUNCTIONS(F)                                           \
    F(gtk_init_check)                                                       \
    F(gtk_offscreen_window_new)                                             \
    F(gtk_container_add)                                                    \
    F(gtk_widget_show_all)                                                  \
    F(gtk_widget_destroy)                                                   \
    F(gtk_widget_set_size_request)                                          \
    F(gtk_window_resize)                                                    \
    F(gtk_widget_get_window)                                                \
    F(gtk_widget_get_display)                                               \
    F(gtk_widget_event)                                                     \
    F(gtk_widget_grab_focus)                                                \
    F(gtk_widget_send_focus_change)                                         \
    F(gdk_event_new)                                                        \
    F(gdk_event_free)                                                       \
    F(gdk_event_set_device)                                                 \
    F(gdk_display_get_default_seat)                                         \
    F(gdk_seat_get_pointer)                                                 \
    F(gdk_seat_get_keyboard)                                                \
    F(gtk_offscreen_window_get_pixbuf)                                      \
    F(gdk_pixbuf_get_pixels)                                                \
    F(gdk_pixbuf_get_width)                                                 \
    F(gdk_pixbuf_get_height)                                                \
    F(gdk_pixbuf_get_rowstride)                                             \
    F(gdk_pixbuf_get_n_channels)                                            \
    F(soup_message_headers_replace)                                         \
    F(soup_message_headers_get_content_type)                                \
    F(soup_message_headers_get_one)                                         \
    F(jsc_value_is_string)                                                  \
    F(jsc_value_is_undefined)                                               \
    F(jsc_value_to_string)                                                  \
    F(jsc_value_to_json)                                                    \
    F(webkit_javascript_result_get_js_value)                                \
    F(webkit_get_major_version)                                             \
    F(webkit_get_minor_version)                                             \
    F(webkit_network_error_quark)                                           \
    F(webkit_policy_error_quark)                                            \
    F(webkit_web_view_get_type)                                             \
    F(webkit_web_context_get_type)                                          \
    F(webkit_website_data_manager_new)                                      \
    F(webkit_website_data_manager_new_ephemeral)                            \
    F(webkit_website_data_manager_set_tls_errors_policy)                    \
    F(webkit_website_data_manager_set_memory_pressure_settings)             \
    F(webkit_website_data_manager_get_cookie_manager)                       \
    F(webkit_cookie_manager_set_persistent_storage)                         \
    F(webkit_memory_pressure_settings_new)                                  \
    F(webkit_memory_pressure_settings_set_memory_limit)                     \
    F(webkit_memory_pressure_settings_set_kill_threshold)                   \
    F(webkit_memory_pressure_settings_set_poll_interval)                    \
    F(webkit_memory_pressure_settings_free)                                 \
    F(webkit_web_context_set_cache_model)                                   \
    F(webkit_web_context_get_website_data_manager)                          \
    F(webkit_website_data_manager_clear)                                    \
    F(webkit_settings_set_enable_page_cache)                                \
    F(webkit_settings_new)                                                  \
    F(webkit_settings_set_hardware_acceleration_policy)                     \
    F(webkit_settings_set_user_agent)                                       \
    F(webkit_settings_get_user_agent)                                       \
    F(webkit_settings_set_enable_javascript)                                \
    F(webkit_settings_set_javascript_can_open_windows_automatically)        \
    F(webkit_web_view_get_settings)                                         \
    F(webkit_web_view_load_request)                                         \
    F(webkit_web_view_load_html)                                            \
    F(webkit_web_view_load_alternate_html)                                  \
    F(webkit_web_view_load_bytes)                                           \
    F(webkit_web_view_stop_loading)                                         \
    F(webkit_web_view_terminate_web_process)                                \
    F(webkit_web_view_go_back)                                              \
    F(webkit_web_view_can_go_back)                                          \
    F(webkit_web_view_get_uri)                                              \
    F(webkit_web_view_is_loading)                                           \
    F(webkit_web_view_set_zoom_level)                                       \
    F(webkit_web_view_get_main_resource)                                    \
    F(webkit_web_view_get_back_forward_list)                                \
    F(webkit_web_view_execute_editing_command)                              \
    F(webkit_web_view_execute_editing_command_with_argument)                \
    F(webkit_web_view_evaluate_javascript)                                  \
    F(webkit_web_view_evaluate_javascript_finish)                           \
    F(webkit_web_view_call_async_javascript_function)                       \
    F(webkit_web_view_call_async_javascript_function_finish)                \
    F(webkit_web_view_get_user_content_manager)                             \
    F(webkit_user_content_manager_new)                                      \
    F(webkit_user_content_manager_add_script)                               \
    F(webkit_user_content_manager_remove_all_scripts)                       \
    F(webkit_user_content_manager_register_script_message_handler_in_world) \
    F(webkit_user_script_new)                                               \
    F(webkit_user_script_new_for_world)                                     \
    F(webkit_user_script_unref)                                             \
    F(webkit_back_forward_list_get_back_list)                               \
    F(webkit_back_forward_list_get_forward_list)                            \
    F(webkit_back_forward_list_get_current_item)                            \
    F(webkit_back_forward_list_item_get_uri)                                \
    F(webkit_web_resource_get_response)                                     \
    F(webkit_web_resource_get_data)                                         \
    F(webkit_web_resource_get_data_finish)                                  \
    F(webkit_uri_request_new)                                               \
    F(webkit_uri_request_get_uri)                                           \
    F(webkit_uri_request_get_http_headers)                                  \
    F(webkit_uri_response_get_status_code)                                  \
    F(webkit_uri_response_get_content_length)                               \
    F(webkit_uri_response_get_uri)                                          \
    F(webkit_uri_response_get_mime_type)                                    \
    F(webkit_uri_response_get_http_headers)                                 \
    F(webkit_download_get_web_view)                                         \
    F(webkit_download_set_allow_overwrite)                                  \
    F(webkit_download_set_destination)                                      \
    F(webkit_download_cancel)                                               \
    F(webkit_download_get_request)                                          \
    F(webkit_navigation_policy_decision_get_navigation_action)              \
    F(webkit_navigation_action_get_navigation_type)                         \
    F(webkit_navigation_action_get_request)                                 \
    F(webkit_navigation_action_is_redirect)                                 \
    F(webkit_response_policy_decision_get_response)                         \
    F(webkit_response_policy_decision_is_main_frame_main_resource)          \
    F(webkit_response_policy_decision_is_mime_type_supported)               \
    F(webkit_policy_decision_use)                                           \
    F(webkit_policy_decision_download)                                      \
    F(webkit_policy_decision_ignore)

struct WebKitApi {
// The type is copied from the library's own declaration, so arguments and results are checked as
// in a direct call. For gtk_widget_destroy the line becomes a member of that name with the type
// void (*)(GtkWidget*), null at first. The leading :: picks the global function; without it the
// name would clash with the member being declared. decltype does not evaluate its operand, so
// naming the function here leaves the linker nothing to resolve. Variadic functions keep their
// ellipsis: a call to webkit_website_data_manager_new through the table must still end its
// property list with nullptr.
#define OSKIT_WEBKIT_MEMBER(name) decltype(&::name) name = nullptr;
    // No semicolon follows, as the member macro brings its own for each name. A pointer added by
    // hand beside this line would compile but stay null: load() assigns and checks only the names
    // in the list, so it would still report the table as complete, and the first call would go
    // through a null pointer. The member macro is dropped straight after use to keep it from the
    // files that include this header, while the list macro has to stay defined, because load()
    // expands it with a macro of its own.
    OSKIT_WEBKIT_FUNCTIONS(OSKIT_WEBKIT_MEMBER)
#undef OSKIT_WEBKIT_MEMBER
};

// The table, every function found; null when the library or one of its functions cannot
// be had (said once on standard error).
const WebKitApi* webKitApi();

}  // namespace oskit::web
