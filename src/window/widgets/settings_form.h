#pragma once
// A settings form in a window of its own, opened from a one-row group on
// the settings page (the page has no room for the form itself): one form
// at a time, a second click raising the open one, deleted when closed,
// its labels and boxes on rows of one grid.
#include "window/widgets/place_control.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QString>

namespace wolan::settingsform {

inline constexpr int kRowHeight = 24;

// The top of grid row `row`.
constexpr int rowTop(int row)
{
    return 14 + row * 34;
}

// Raises the form open in `form` and gives null; else makes a new one
// (deleted when closed, not yet shown), keeps it in `form` and gives it.
QDialog* open(QPointer<QDialog>& form, QWidget* parent, const QString& name, const QString& title, QSize size);

// A control on a grid row of the form.
template <class W, class... Args>
W* onRow(QDialog* form, const QString& name, int x, int row, int width, Args&&... args)
{
    return placeNamed<W>(form, name, QRect(x, rowTop(row), width, kRowHeight), std::forward<Args>(args)...);
}

// A caption on a grid row, its text at the left and centred in height.
QLabel* label(QDialog* form, const QString& text, const QString& name, int x, int row, int width);

} // namespace wolan::settingsform
