#pragma once
// The report saved as a picture on the desktop: the same report drawn on a
// white canvas of 570 by 770 pixels with the image layout, stored as a
// JPEG named after the patient. Nothing is shown and nothing is asked.
#include "report/report_layout.h"
#include "report/report_values.h"

#include <QImage>
#include <QString>

namespace wolan::report {

constexpr int kReportImageWidth = 570;
constexpr int kReportImageHeight = 770;
constexpr int kReportImageQuality = 100;

struct ReportImagePaths {
    QString desktop;    // where the picture goes
    QString tempBitmap; // 临时图片.bmp
    QString tempJpeg;   // 临时图片.jpg
};

// `drawn`, when given, receives the parts drawn (in pixels).
QImage drawReportImage(const ReportValues& values, std::vector<DrawnPart>* drawn = nullptr);

// The diagnosis canvas as the page shows it: white, `canvas` in size, with
// the picture it shows (already fitted to it) in the middle. The report
// image draws this whole canvas, so that a picture keeps its proportions
// and the canvas's white margins stay white.
QImage shownCanvas(const QImage& shown, const QSize& canvas);

// The patient's name as it can stand in a file name: blanks removed, and
// the characters a file name cannot carry dropped (the folder separators
// "/" and "\", control characters), so the file stays in its folder, and
// leading dots, which would hide it. Cut to fit a file name's length.
QString fileNamePart(const QString& patientName);

// desktop/<name><n>.jpg with the smallest n from 1 for which no file exists.
QString reportImageFileName(const QString& desktop, const QString& patientName);

// Draws the report, writes the canvas to the temporary bitmap, converts it
// to the temporary JPEG at quality 100 and copies that into a new desktop
// file (never one that exists). Returns the file written, or empty when
// any step failed; a failed step leaves no desktop file behind.
QString exportReportImage(const ReportValues& values, const ReportImagePaths& paths);

} // namespace wolan::report
