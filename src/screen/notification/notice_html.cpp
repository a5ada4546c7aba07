#include "screen/notification/notice_html.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Parsing must not read anything either: style sheets and pictures named by the
// markup are answered with nothing.
class OfflineDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

void dropBackgroundImage(QTextFormat& format)
{
    format.clearProperty(QTextFormat::BackgroundImageUrl);
}

void cleanFrames(QTextFrame* frame)
{
    QTextFrameFormat format = frame->frameFormat();
    dropBackgroundImage(format);
    frame->setFrameFormat(format);
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextCharFormat cellFormat = cell.format();
                dropBackgroundImage(cellFormat);
                cell.setFormat(cellFormat);
            }
    }
    for (QTextFrame* child : frame->childFrames())
        cleanFrames(child);
}

} // namespace

QString noticeSafeHtml(const QString& html)
{
    OfflineDocument document;
    // Scripts, frames and style sheets are not part of Qt's rich text: the parser
    // drops them (style sheet links are answered by loadResource with nothing).
    document.setHtml(html);
    cleanFrames(document.rootFrame());

    // Remove every picture, from the end so earlier positions stay valid.
    QList<QPair<int, int>> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        if (blockFormat.hasProperty(QTextFormat::BackgroundImageUrl)) {
            dropBackgroundImage(blockFormat);
            QTextCursor(block).setBlockFormat(blockFormat);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                images.append({fragment.position(), fragment.length()});
            } else if (format.hasProperty(QTextFormat::BackgroundImageUrl) || format.isAnchor()) {
                QTextCursor cursor(&document);
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                QTextCharFormat cleaned = format;
                dropBackgroundImage(cleaned);
                // Links take the viewer's link colour of the theme.
                if (cleaned.isAnchor())
                    cleaned.clearForeground();
                cursor.setCharFormat(cleaned);
            }
        }
    }
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // The viewer gives the text its own font and size: the document's default
    // font, which Qt writes on the body, goes.
    static const QRegularExpression bodyStyle(QStringLiteral("<body style=\"[^\"]*\">"));
    return document.toHtml().replace(bodyStyle, QStringLiteral("<body>"));
}
