/*
 * Runs GStreamer's start-up in a function-local static, so simultaneous first callers share one
 * attempt and even a failure is remembered.
 */
#include "capture/gst_init.h"

#include <gst/gst.h>

namespace wolan::capture {

bool ensureGstreamer()
{
    static const bool ok = [] {
        GError* error = nullptr;
        const bool started = gst_init_check(nullptr, nullptr, &error);
        if (error)
            g_error_free(error);
        return started;
    }();
    return ok;
}

} // namespace wolan::capture
