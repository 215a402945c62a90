/*
 * Two dialogs that edit their own copy of the source choice and report each pick at once: m_choice
 * is changed first, then choiceChanged carries the whole of it. Neither has an accept step, and
 * closing takes nothing back. In SourceDialog the device box leads: a new device resets port and
 * format, refills the port box and rebuilds the sliders. The sliders bypass the choice and write
 * straight to the device. m_filling marks changes made by code, so that they are not taken for the
 * user's picks.
 */
#include "capture/widgets/source_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace wolan::capture {

SourceDialog::SourceDialog(const SourceChoice& choice, const QString& running, QWidget* parent)
    : QDialog(parent), m_choice(choice), m_devices(listDevices())
{
    setObjectName(QStringLiteral("视频设备对话框"));
    setWindowTitle(QStringLiteral("视频设备"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_device = new QComboBox(this);
    m_device->setObjectName(QStringLiteral("视频设备选择框"));
    form->addRow(QStringLiteral("设备"), m_device);
    m_input = new QComboBox(this);
    m_input->setObjectName(QStringLiteral("视频端口选择框"));
    form->addRow(QStringLiteral("端口"), m_input);
    m_controlsBox = new QWidget(this);
    m_controls = new QFormLayout(m_controlsBox);
    layout->addWidget(m_controlsBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_filling = true;
    // Stays -1 when no listed device matches. The first device is then shown, while m_choice stays
    // as it was.
    int current = -1;
    for (int i = 0; i < m_devices.size(); ++i) {
        m_device->addItem(m_devices[i].name + QStringLiteral("  (") + m_devices[i].path + QLatin1Char(')'));
        // The path of the running source wins; the stored device counts only when running is
        // empty. If B runs although A is stored, B is shown.
        if (!choice.testPattern && m_devices[i].path == (running.isEmpty() ? choice.device : running))
            current = i;
    }
    // The test pattern comes right after the devices, so its index equals m_devices.size(): with
    // two devices, 0 and 1 are devices and 2 is the pattern. deviceChosen tells it by that.
    m_device->addItem(kTestPatternName);
    if (choice.testPattern)
        current = m_devices.size();
    // With no device at all and the test pattern not chosen, nothing is
    // shown as chosen, so that picking the test pattern chooses it.
    m_device->setCurrentIndex(current >= 0 ? current : m_devices.isEmpty() ? -1 : 0);
    m_filling = false;
    fillInputs();
    fillControls();
    // Connected only after the first fill, so opening the dialog emits no choice.
    connect(m_device, &QComboBox::currentIndexChanged, this, &SourceDialog::deviceChosen);
    connect(m_input, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        m_choice.input = index;
        emit choiceChanged(m_choice);
    });
}

void SourceDialog::deviceChosen(int index)
{
    if (m_filling || index < 0)
        return;
    const bool pattern = index >= m_devices.size();
    m_choice.testPattern = pattern;
    m_choice.device = pattern ? QString() : m_devices[index].path;
    // -1 stands for no port chosen. fillInputs then shows the device's current port, or the first
    // entry for the test pattern.
    m_choice.input = -1;
    m_choice.format = VideoFormat{}; // the new source starts in its own default format
    // m_filling keeps this refill from writing the shown port into m_choice, so the choice goes
    // out with input still -1. The sliders are rebuilt after the signal, when directly connected
    // receivers have already dealt with the new source.
    fillInputs();
    emit choiceChanged(m_choice);
    fillControls();
}

void SourceDialog::fillInputs()
{
    m_filling = true;
    m_input->clear();
    if (m_choice.testPattern) {
        m_input->addItems(testPatternNames());
        // An input of -1 becomes 0, the first pattern.
        m_input->setCurrentIndex(std::max(0, m_choice.input));
    } else {
        const int index = m_device->currentIndex();
        if (index >= 0 && index < m_devices.size()) {
            const QString path = m_devices[index].path;
            m_input->addItems(deviceInputs(path));
            // A chosen port is kept, so 2 selects row 2; with -1 the device itself is asked.
            const int current = m_choice.input >= 0 ? m_choice.input : currentDeviceInput(path);
            m_input->setCurrentIndex(current);
        }
    }
    // With one port or none there is nothing to choose.
    m_input->setEnabled(m_input->count() > 1);
    m_filling = false;
}

void SourceDialog::fillControls()
{
    // removeRow also deletes the label and slider of the row, so no slider of the previous device
    // remains to write to it.
    while (m_controls->rowCount() > 0)
        m_controls->removeRow(0);
    const int index = m_device->currentIndex();
    if (m_choice.testPattern || index < 0 || index >= m_devices.size())
        return;
    const QString path = m_devices[index].path;
    for (const PictureControl& c : pictureControls(path)) {
        auto* slider = new QSlider(Qt::Horizontal, m_controlsBox);
        // The range has to come before the value, because a slider cuts its value to the range it
        // has: 128 would become 99 in the default range of 0 to 99.
        slider->setRange(c.minimum, c.maximum);
        slider->setSingleStep(c.step);
        slider->setValue(c.value);
        // Connected after setValue, so that filling in the present value does not write it back to
        // the device. The path and id are copied because the slider outlives the loop variable.
        connect(slider, &QSlider::valueChanged, this, [path, id = c.id](int value) { setPictureControl(path, id, value); });
        m_controls->addRow(c.name, slider);
    }
}

FormatDialog::FormatDialog(const SourceChoice& choice, const QString& running, QWidget* parent)
    : QDialog(parent), m_choice(choice)
{
    setObjectName(QStringLiteral("视频格式对话框"));
    setWindowTitle(QStringLiteral("视频格式"));
    if (choice.testPattern) {
        m_formats = testPatternFormats();
    } else {
        // The same rule as in SourceDialog: the running device first, the stored one only without
        // it. If the path is not listed, the list of formats stays empty.
        const QString path = running.isEmpty() ? choice.device : running;
        for (const DeviceInfo& d : listDevices()) {
            if (d.path == path)
                m_formats = d.formats;
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("格式、分辨率与帧率："), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("视频格式列表框"));
    layout->addWidget(m_list);
    for (int i = 0; i < m_formats.size(); ++i) {
        m_list->addItem(m_formats[i].text());
        // A device format must match in full, while for the test pattern size and rateNum are
        // enough. If several rows match, the last one ends up selected.
        if (m_formats[i] == choice.format
            || (choice.testPattern && m_formats[i].size == choice.format.size && m_formats[i].rateNum == choice.format.rateNum))
            m_list->setCurrentRow(i);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Connected after the list is filled, so preselecting a row emits nothing. From then on each
    // change of row, by keyboard too, is applied as a choice.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= m_formats.size())
            return;
        m_choice.format = m_formats[row];
        emit choiceChanged(m_choice);
    });
}

} // namespace wolan::capture
