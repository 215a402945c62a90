#pragma once
// GStreamer is initialised once per process, on first use.
namespace wolan::capture {
// False when GStreamer cannot start; every source then fails to connect.
bool ensureGstreamer();
} // namespace wolan::capture
