#pragma once
// The source dialog ("视频设备": device, input, picture controls) and the
// format dialog ("视频格式": pixel format, frame size and rate). Each edits a
// copy of the choice; `choiceChanged` tells the owner to apply it at once.
// Picture controls act on the device directly while the dialog is open.
#include "capture/device_catalogue.h"
#include "capture/source_choice.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QListWidget;

namespace wolan::capture {

class SourceDialog : public QDialog {
    Q_OBJECT
public:
    // `running` is the device path in use ("" for none or the test pattern).
    SourceDialog(const SourceChoice& choice, const QString& running, QWidget* parent = nullptr);
    const SourceChoice& choice() const { return m_choice; }

signals:
    void choiceChanged(const SourceChoice& choice);

private:
    void deviceChosen(int index);
    void fillInputs();
    void fillControls();

    SourceChoice m_choice;
    QList<DeviceInfo> m_devices;
    QComboBox* m_device = nullptr;
    QComboBox* m_input = nullptr;
    QFormLayout* m_controls = nullptr;
    QWidget* m_controlsBox = nullptr;
    bool m_filling = false;
};

class FormatDialog : public QDialog {
    Q_OBJECT
public:
    FormatDialog(const SourceChoice& choice, const QString& running, QWidget* parent = nullptr);
    const SourceChoice& choice() const { return m_choice; }

signals:
    void choiceChanged(const SourceChoice& choice);

private:
    SourceChoice m_choice;
    QList<VideoFormat> m_formats;
    QListWidget* m_list = nullptr;
};

} // namespace wolan::capture
