/*
 * Walks the bytes of an XML document once and counts how deep its start tags nest, before a
 * recursive parser gets to see it. NestsWithin jumps from one '<' to the next and leaves it to
 * Scan to pass over comments, quoted text and declarations; the internal subset of a document type
 * goes to skipInternalSubset. Positions are plain ints, and -1 means that the end looked for was
 * not found. That stops the pass with the answer true unless an error text was set, since the
 * parser reports malformed input itself.
 */
#include "framework/kernel/XmlNesting.h"

#include <algorithm>
#include <cstring>

namespace QORA {
namespace {

// Borrows the bytes, so the array given to the constructor must outlive the object.
class Scan {
public:
    explicit Scan(const QByteArray& xml) : m_text(xml.constData()), m_size(xml.size()) {}

    int size() const { return m_size; }
    // False when the literal would run past the end, so callers can ask near the end without a
    // length check.
    bool at(int pos, const char* literal) const {
        const int length = int(std::strlen(literal));
        return pos + length <= m_size && std::memcmp(m_text + pos, literal, size_t(length)) == 0;
    }
    char operator[](int pos) const { return m_text[pos]; }
    // The position just after `literal` from `pos` on, or -1.
    int after(int pos, const char* literal) const {
        const int length = int(std::strlen(literal));
        const char* end = m_text + m_size;
        const char* found = std::search(m_text + pos, end, literal, literal + length);
        return found == end ? -1 : int(found - m_text) + length;
    }
    bool quote(int pos) const { return m_text[pos] == '"' || m_text[pos] == '\''; }
    // The position just after the quoted text that starts at `pos`, or -1.
    int afterQuoted(int pos) const {
        // Looks for the same mark that opened the text: a double quote inside single quotes is
        // passed over. An opening mark on the last byte searches zero bytes and gives -1.
        const void* close = std::memchr(m_text + pos + 1, m_text[pos], size_t(m_size - pos - 1));
        return close ? int(static_cast<const char*>(close) - m_text) + 1 : -1;
    }
    // The position just after the next `stop` outside quoted text, or -1.
    int afterUnquoted(int pos, char stop) const {
        while (pos >= 0 && pos < m_size) {
            if (m_text[pos] == stop) return pos + 1;
            // A '>' inside an attribute value is jumped over together with its quotes, so it does
            // not end the tag.
            pos = quote(pos) ? afterQuoted(pos) : pos + 1;
        }
        return -1;
    }
    QString where(int pos) const {
        const int line = 1 + int(std::count(m_text, m_text + pos, '\n'));
        const char* lineStart = m_text + pos;
        while (lineStart > m_text && lineStart[-1] != '\n') --lineStart;
        return QStringLiteral("line %1, column %2").arg(line).arg(int(m_text + pos - lineStart) + 1);
    }
    QByteArray slice(int from, int to) const { return QByteArray(m_text + from, to - from); }

private:
    const char* m_text;
    int m_size;
};

// A character reference in an entity value becomes part of its replacement text.
bool holdsMarkup(const QByteArray& value) {
    if (value.contains('<')) return true;
    // The lower-case copy lets &#x3C; match as &#x3c; does.
    const QByteArray lower = value.toLower();
    return lower.contains("&#60;") || lower.contains("&#060;") || lower.contains("&#x3c;") ||
           lower.contains("&#x03c;");
}

// Past the internal subset of the document type from `pos` (just after "["),
// or -1 with `error` set for what the pass cannot follow.
int skipInternalSubset(const Scan& scan, int pos, QString& error) {
    while (pos >= 0 && pos < scan.size()) {
        if (scan[pos] == ']') return pos + 1;
        if (scan.at(pos, "<!--")) {
            pos = scan.after(pos + 4, "-->");
        } else if (scan.at(pos, "<?")) {
            pos = scan.after(pos + 2, "?>");
        } else if (scan.at(pos, "<!ENTITY")) {
            const int start = pos;
            // Passes over quoted values, so a '>' in the entity's value does not end the
            // declaration early.
            pos = scan.afterUnquoted(pos, '>');
            if (pos < 0) return -1;
            const QByteArray declaration = scan.slice(start, pos);
            const int quote = std::max(declaration.indexOf('"'), declaration.indexOf('\''));
            // The first 8 characters are the declaration's opening keyword. A '%' after them marks
            // a parameter entity, which may be declared because a reference to one between
            // declarations is refused below.
            const bool parameter = declaration.mid(8).trimmed().startsWith('%');
            if (!parameter && quote >= 0 && holdsMarkup(declaration.mid(quote))) {
                error = QStringLiteral("an entity holds markup at %1").arg(scan.where(start));
                return -1;
            }
        } else if (scan.at(pos, "<!")) {
            pos = scan.afterUnquoted(pos, '>');
        } else if (scan[pos] == '%') {
            error = QStringLiteral("a parameter entity is referenced at %1").arg(scan.where(pos));
            return -1;
        } else {
            ++pos;
        }
    }
    return -1;
}

}  // namespace

bool NestsWithin(const QByteArray& xml, int maxDepth, QString& error) {
    const Scan scan(xml);
    int depth = 0;
    int pos = 0;
    while (pos >= 0 && pos < scan.size()) {
        if (scan[pos] != '<') {
            // Text between tags holds nothing to count. Without a further '<' the position becomes
            // -1 and the loop ends.
            pos = xml.indexOf('<', pos);
            continue;
        }
        if (scan.at(pos, "<!--")) {
            // The search starts after the four opening characters, so their own dashes cannot
            // serve as part of the end mark.
            pos = scan.after(pos + 4, "-->");
        } else if (scan.at(pos, "<![CDATA[")) {
            pos = scan.after(pos + 9, "]]>");
        } else if (scan.at(pos, "<?")) {
            pos = scan.after(pos + 2, "?>");
        } else if (scan.at(pos, "<!DOCTYPE")) {
            pos += 9;
            // Stops at the first '[' or '>' outside quotes, as a quoted identifier may hold either
            // character.
            while (pos >= 0 && pos < scan.size() && scan[pos] != '[' && scan[pos] != '>')
                pos = scan.quote(pos) ? scan.afterQuoted(pos) : pos + 1;
            if (pos >= 0 && pos < scan.size() && scan[pos] == '[') {
                // Cleared so that a text found afterwards means a refusal; -1 with an empty text
                // is a malformation and just ends the pass.
                error.clear();
                pos = skipInternalSubset(scan, pos + 1, error);
                if (!error.isEmpty()) return false;
            }
            if (pos >= 0) pos = scan.afterUnquoted(pos, '>');
        } else if (scan.at(pos, "<!")) {
            pos = scan.afterUnquoted(pos, '>');
        } else if (scan.at(pos, "</")) {
            --depth;
            pos = scan.afterUnquoted(pos, '>');
        } else {
            const int start = pos;
            pos = scan.afterUnquoted(pos, '>');
            if (pos < 0) break;
            // pos is just after the '>', so pos - 2 is the byte before it, and a self-closing tag
            // leaves the depth alone. With maxDepth 2, opening a and then b gives depth 2 and
            // passes; opening c inside b gives 3 and is refused.
            if (scan[pos - 2] != '/' && ++depth > maxDepth) {
                error = QStringLiteral("elements nest deeper than %1 levels at %2").arg(maxDepth).arg(scan.where(start));
                return false;
            }
        }
    }
    return true;
}

}  // namespace QORA
