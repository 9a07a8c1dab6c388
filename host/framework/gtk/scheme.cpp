// The interface's URI scheme: every request ends with the file's bytes or an error,
// except the calls posted to it, which the bridge answers.

#include <string>

#include "framework/embedded_files.h"
#include "framework/gtk/bridge_request.h"
#include "framework/gtk/gtk_parts.h"
#include "mime/mime_types.h"

namespace lanxi::framework::gtk {
namespace {

struct SchemeFiles {
  std::span<const embed::EmbeddedFile> files;
  Bridge& bridge;
};

void finish_with_error(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* scheme_files = static_cast<const SchemeFiles*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path && std::string_view(path).starts_with(call_path)) return scheme_files->bridge.handle_request(request);
  const embed::EmbeddedFile* file = find_embedded(scheme_files->files, path ? path : "/");
  if (!file) return finish_with_error(request, "界面文件缺失");
  auto bytes = decompress(*file);
  if (!bytes) return finish_with_error(request, bytes.message());

  auto* owned = new std::string(std::move(bytes.value()));
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));

  const std::string mime(mime::type_of(file->path));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  // fetch() sees only the header, not the content type set above.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (!file->content_security_policy.empty()) {
    const std::string policy(file->content_security_policy);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);

  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

}  // namespace

void register_interface_scheme(WebKitWebContext* context, std::span<const embed::EmbeddedFile> files, Bridge& bridge) {
  webkit_web_context_register_uri_scheme(context, scheme, serve, new SchemeFiles{files, bridge},
                                         [](gpointer data) { delete static_cast<SchemeFiles*>(data); });
  // Never registered as local: fetch and module loads would then fail.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

}  // namespace lanxi::framework::gtk
