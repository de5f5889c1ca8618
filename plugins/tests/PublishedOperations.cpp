/*
 * Reads a header as plain text and lists what one class declares for QML. Comments are stripped
 * first, then the text between the class's braces is cut out by counting them. A line-by-line walk
 * over that text keeps the current access section and the brace depth to decide which declarations
 * count. A class that is not there, or has no Q_OBJECT, gives a result whose found is still false.
 */
#include "plugins/tests/PublishedOperations.h"

#include <QRegularExpression>

namespace {

// The text between the class's opening brace and its closing one; empty when the header has no such definition.
QString ClassBody(const QString& text, const QString& className) {
    // A forward declaration such as "class Mine;" does not match, because [^;{]* cannot pass the
    // semicolon to reach a brace. The optional word lets a macro stand before the name.
    const QRegularExpression head("\\bclass\\s+(?:\\w+\\s+)?" + QRegularExpression::escape(className) +
                                  "\\b[^;{]*\\{");
    const QRegularExpressionMatch match = head.match(text);
    if (!match.hasMatch()) return QString();
    int depth = 1;
    int at = match.capturedEnd();
    for (; at < text.size() && depth > 0; ++at) {
        if (text[at] == '{') ++depth;
        if (text[at] == '}') --depth;
    }
    return text.mid(match.capturedEnd(), at - match.capturedEnd() - 1);
}

QString WithoutComments(QString text) {
    text.remove(QRegularExpression("/\\*.*?\\*/", QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression("//[^\\n]*"));
    return text;
}

}  // namespace

PublishedOperations ReadPublishedOperations(const QString& headerText, const QString& className) {
    PublishedOperations result;
    const QString body = ClassBody(WithoutComments(headerText), className);
    if (!body.contains("Q_OBJECT")) return result;
    result.found = true;

    static const QRegularExpression section("^\\s*(public|protected|private|signals|Q_SIGNALS)\\s*(slots|Q_SLOTS)?\\s*:");
    static const QRegularExpression name("(~?\\w+)\\s*\\(");
    static const QRegularExpression property("Q_PROPERTY\\(([^)]*)\\)");
    bool inPublicSlots = false;
    int depth = 0;  // inside an inline body or a nested type
    for (const QString& line : body.split('\n')) {
        const QString trimmed = line.trimmed();
        if (depth == 0) {
            const QRegularExpressionMatch access = section.match(trimmed);
            if (access.hasMatch()) {
                inPublicSlots = access.captured(1) == "public" && !access.captured(2).isEmpty();
            } else if (trimmed.startsWith("Q_PROPERTY")) {
                const QStringList words = property.match(trimmed).captured(1).split(' ', Qt::SkipEmptyParts);
                // In "QString loginName READ getLoginName" word 1 is loginName; a * or & written
                // against the name is dropped.
                const QString propertyName = words.value(1).remove('*').remove('&');
                for (int i = 0; i + 1 < words.size(); ++i)
                    if (words[i] == "READ" || words[i] == "WRITE") result.accessorOf.insert(words[i + 1], propertyName);
            } else if (trimmed.startsWith("Q_INVOKABLE") || (inPublicSlots && !trimmed.isEmpty())) {
                const QRegularExpressionMatch declared = name.match(trimmed);
                const QString operation = declared.captured(1);
                if (declared.hasMatch() && !operation.startsWith('~') && operation != className &&
                    !result.operations.contains(operation))
                    result.operations.append(operation);
            }
        }
        // Counted after the line is read, so "void inlineBody() {" is taken at depth 0 and its
        // body, at depth 1, is skipped.
        depth += line.count('{') - line.count('}');
    }
    return result;
}
