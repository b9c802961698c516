#include "platform/downloads.h"

#include <sys/stat.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "lib/download_file.h"
#include "platform/app_paths.h"
#include "platform/bridge_names.h"

namespace qm::platform {
namespace {

// Set on a download once it was saved or reported failed, so each is reported once.
constexpr const char* kPathKey = "qm-download-path";
constexpr const char* kReportedKey = "qm-download-reported";

void tell_page(Shell& shell, const nlohmann::json& outcome) {
  if (!shell.view || !shell.page_loaded || !showing_own_page(shell)) return;
  const std::string host = std::string("window.") + kHostObject;
  // A path need not be UTF-8: bytes that are not become U+FFFD rather than fail the note.
  const std::string json = outcome.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string script = host + " && " + host + "." + kDownloaded + "(" + json + ")";
  webkit_web_view_evaluate_javascript(shell.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void report_failure(Shell& shell, WebKitDownload* download, const std::string& why) {
  if (g_object_get_data(G_OBJECT(download), kReportedKey)) return;
  g_object_set_data(G_OBJECT(download), kReportedKey, GINT_TO_POINTER(1));
  tell_page(shell, {{"error", why}});
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const auto dir = downloads_dir();
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::create_directories(dir, ignored);
  const auto reserved = dir.empty() ? ReservedFile{{}, ENOENT} : reserve_download_file(dir, suggested ? suggested : "");
  if (reserved.path.empty()) {
    report_failure(shell, download,
                   "the Download folder " + dir.string() + " can't be written (" + std::strerror(reserved.error) + ")");
    webkit_download_cancel(download);
    return TRUE;
  }
  g_object_set_data_full(G_OBJECT(download), kPathKey, g_strdup(reserved.path.c_str()), g_free);
  gchar* uri = g_filename_to_uri(reserved.path.c_str(), nullptr, nullptr);
  // The empty file was made for this download alone: it may be written over.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (const auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kPathKey))) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  report_failure(shell, download, error ? error->message : "the download failed");
}

void on_finished(WebKitDownload* download, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kPathKey));
  if (!path || g_object_get_data(G_OBJECT(download), kReportedKey)) return;
  g_object_set_data(G_OBJECT(download), kReportedKey, GINT_TO_POINTER(1));
  // WebKit writes a file of its own in place of the one reserved; what the page saves is the
  // player's alone to read.
  ::chmod(path, kSavedFileMode);
  tell_page(shell, {{"path", path}});
}

// Only what the page itself made: the blob: addresses of its own origin.
bool own_download(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri && std::string_view(uri).starts_with(std::string("blob:") + kOrigin + "/");
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  if (!own_download(download)) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), data);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), data);
}

}  // namespace

void install_downloads(Shell& shell, WebKitWebContext* web_context) {
  g_signal_connect(web_context, "download-started", G_CALLBACK(on_download_started), &shell);
}

}  // namespace qm::platform
