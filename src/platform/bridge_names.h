#pragma once

// The names the host and the page share across the bridge; the page's side is web/core/host.ts.
namespace qm::platform {

// The application's own scheme; the page lives at kOrigin, commands that answer bytes under
// kIpcPrefix, each call's address carrying the page's number for its answer as kAnswerKey.
inline constexpr const char* kScheme = "quillmere";
inline constexpr const char* kOrigin = "quillmere://app";
inline constexpr const char* kIpcPrefix = "/__qm/ipc/";
inline constexpr const char* kAnswerKey = "answer";

// The script message handler the page posts its commands to (window.webkit.messageHandlers.qm).
inline constexpr const char* kMessageHandler = "qm";

// Set on the page's window before any script runs: the page is the desktop app's.
inline constexpr const char* kDesktopFlag = "__qmDesktop";

// The page's receiver of host calls (window.__qmHost) and its methods: `deliver` takes one
// batch of host pushes, `closeRequested` the window's close request, `quitRequested` the
// request to flush and end that a signal to the process brings.
inline constexpr const char* kHostObject = "__qmHost";
inline constexpr const char* kDeliver = "deliver";
inline constexpr const char* kTakeBytes = "takeBytes";
inline constexpr const char* kCloseRequested = "closeRequested";
inline constexpr const char* kQuitRequested = "quitRequested";
// `downloaded` takes where the host saved one of the page's downloads ({path}) or why not ({error}).
inline constexpr const char* kDownloaded = "downloaded";

// The message that carries one batch of host pushes (bytes as the push batch format has
// them) from the window to the web view's process, and its answer once the page took it.
inline constexpr const char* kPushMessage = "qm-push";

// The message that carries a command's byte answer (the page's answer number, and the bytes
// in a sealed memory file sent with it) to the page through the page extension: a scheme
// response's body would reach the page in 8 KiB pieces, one message between the processes
// each, some 10 MiB/s.
inline constexpr const char* kBytesMessage = "qm-bytes";

// Where the web view's process finds the page extension, beside the executable.
inline constexpr const char* kExtensionDir = "web-extensions";

}  // namespace qm::platform
