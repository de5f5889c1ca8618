#pragma once

#include <QByteArray>
#include <QString>

namespace QORA {

// Whether the elements of a document nest at most `maxDepth` levels, in one
// pass over its bytes (QXmlStreamReader compares each attribute with every
// one before it in its element, so a long element takes it the square of its
// length). False, with the reason and where, beyond the bound, and for an
// entity whose value holds markup or a parameter-entity reference in the
// document type, whose expansion the pass does not follow. A malformation
// ends the pass; the parser that follows reports it.
bool NestsWithin(const QByteArray& xml, int maxDepth, QString& error);

}  // namespace QORA
