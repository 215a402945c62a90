#pragma once
// What the source and format dialogs offer: the V4L2 video devices found,
// each with the formats, frame sizes and rates it reports; their inputs and
// picture controls (read and set on the device itself); and the built-in
// test pattern with its patterns and sizes.
#include "capture/source_choice.h"

#include <QList>
#include <QStringList>

namespace wolan::capture {

struct DeviceInfo {
    QString name;  // as the driver names it
    QString path;  // /dev/videoN
    QList<VideoFormat> formats;
};

// Video capture devices in path order; the first is driver 0.
QList<DeviceInfo> listDevices();

QList<VideoFormat> testPatternFormats();
QStringList testPatternNames();

QStringList deviceInputs(const QString& path);
int currentDeviceInput(const QString& path); // -1 when unknown
bool selectDeviceInput(const QString& path, int input);

struct PictureControl {
    quint32 id = 0;
    QString name;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
};

// The device's integer controls (brightness, contrast, saturation, hue ...).
QList<PictureControl> pictureControls(const QString& path);
bool setPictureControl(const QString& path, quint32 id, int value);

} // namespace wolan::capture
