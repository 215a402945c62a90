#pragma once
// The personal template file written at first start: three organs with a few
// diseases each, GBK with CR LF line ends.
#include <QByteArray>

namespace wolan::templates {

QByteArray defaultTemplateFile();

} // namespace wolan::templates
