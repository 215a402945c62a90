/*
 * Joins a fixed list of section and key lines into one text and hands it back as GBK bytes;
 * writing them to disk is left to the caller.
 */
#include "templates/default_template.h"

#include "platform/gbk.h"

#include <QString>
#include <QStringList>

namespace wolan::templates {

QByteArray defaultTemplateFile()
{
    // The values must already be in stored form: text, marker, text. A bare marker, as in the
    // second section's key, splits into two empty texts.
    static const QStringList lines = {
        QStringLiteral("[肝脏]"),
        QStringLiteral("正常=肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，肝内管状结构无扩张，门脉主干内径mm，胆总管内径mm。CDFI：上述脏器未探及异常血流信号。★◎◆肝未见明显异常声像。"),
        QStringLiteral("肝囊肿=肝叶实质内探及一类圆形薄壁囊肿，大小mmXmmXmm，内透声好，后方回声增强，CDFI囊肿内无彩色血流信号。★◎◆肝囊肿。"),
        QStringLiteral("[胆囊]"),
        QStringLiteral("正常=★◎◆"),
        QStringLiteral("胆囊结石=胆囊内见一高回声团伴声影，大小mmXmm，随体位移动。★◎◆胆囊结石。"),
        QStringLiteral("[胰腺]"),
        QStringLiteral("正常=胰腺形态大小正常，轮廓规整，实质回声均匀，主胰管无扩张，胰周动静脉走行正常。★◎◆胰腺未见明显异常声像。"),
        QStringLiteral("胰腺未显示=胰腺因胃肠气干扰未显示。★◎◆胰腺因胃肠气干扰未显示。"),
        QStringLiteral("水肿型胰腺炎=胰腺弥漫性增大，胰头mm，胰体mm，胰尾mm，边缘光滑清晰，实质回声均匀减低，主胰管无扩张，胰周未见异常回声。★◎◆水肿型胰腺炎。")
    };
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return gbk::fromUnicode(text);
}

} // namespace wolan::templates
