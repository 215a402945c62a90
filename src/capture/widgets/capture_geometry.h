#pragma once
// Where the controls of image acquisition stand in each layout. The video
// group's children are placed relative to the group (the bar offsets put
// the video box inside it); the picture list, its buttons and the diagnosis
// canvas stand in window coordinates on the diagnosis page's canvas.
#include "window/window_layout.h"
#include "capture/capture_area.h"

#include <QRect>

namespace wolan {

struct CaptureGeometry {
    const capture::BarLayout& bars;
    QRect videoBox;          // in the group
    QRect backdrop;          // large layout only
    QRect buttons[5];        // 启动/停止, 视频设备, 视频格式, 采集图像, 采集区域 (in the group)
    QRect failedHint;        // in the group
    QRect failedReasons;     // in the group
    QRect modeGroup;         // on the settings page
};

const CaptureGeometry& captureGeometry(Layout layout);

} // namespace wolan
