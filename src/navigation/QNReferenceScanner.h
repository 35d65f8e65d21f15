#pragma once
// The line-level routines of Find References: the source hash that tells whether a found place
// is still current, the classification of a use (read, write, call, type, derived class), and
// the reading of resource names in object literals, hint keys (Skin=) and #exec lines.
//
// Pure functions of their arguments; thread-safe. S is one line of text; positions and
// columns are 1-based; a position outside the line gives the "nothing" answer.

#include "QNFindReferencesTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TQNSymbol;

// --- Texts ---------------------------------------------------------------------------------
// The lines of a text as a string list splits them: CR LF, a lone CR and a lone LF each end a
// line; a final line break starts no further line.
QStringList QNSplitReferenceLines(const QString& Text);
// The lines joined again with CR LF after every line, the last included: the normalised text
// whose hash a found place remembers.
QString QNNormalizedReferenceText(const QStringList& Lines);

// A 32-bit hash: the text's length in UTF-16 units, then per unit rotated left by 5 bits and
// XORed with the unit. "" gives 0, "abc" 2083.
std::uint32_t QNReferenceSourceHash(const QString& Text);
// QNReferenceSourceHash(QNNormalizedReferenceText(Lines)) without building the text.
std::uint32_t QNReferenceSourceHashOfLines(const QStringList& Lines);

// --- Positions -------------------------------------------------------------------------------
// ASCII letter, digit or "_".
bool QNReferenceIdentifierChar(QChar C);
// The identifier at the column, or the one the column stands just behind; a run beginning
// with a digit is none. Both columns 0 on False.
bool QNGetIdentifierRangeAt(const QString& S, int Column, int& StartColumn, int& EndColumn);
// Blanks and tabs skipped forwards from the start (below 1 counts as 1; may give length + 1)
// or backwards (beyond the end counts as the last character; may give 0).
int QNNextNonSpacePosition(const QString& S, int Start);
int QNPreviousNonSpacePosition(const QString& S, int Start);

// --- Classification ----------------------------------------------------------------------------
// The word before a possibly package-qualified name: "extends" in "extends Pkg.A".
QString QNWordBeforeQualifiedIdentifier(const QString& S, int StartColumn);
// The name is the parent after extends or expands.
bool QNReferenceIsInheritance(const QString& S, int StartColumn);
// Blanks skipped from the position, then each [...] (nested brackets counted; an unclosed one
// runs to the end of the line) and the blanks after it.
int QNPositionAfterIndexedReference(const QString& S, int Start);
// The name is assigned or incremented: ++X, X++, X = , X[i] += ... (X == 1 and X.Y = 1 read).
bool QNReferenceIsWrite(const QString& S, int StartColumn, int IdentifierLength);
// The kind of a use of a declaration of the target kind at that place.
TQNReferenceKind QNClassifyReferenceKind(TQNSymbolKind TargetKind, const QString& LineText, int StartColumn,
                                         int IdentifierLength);

// --- Resources ------------------------------------------------------------------------------------
// Mesh, texture or sound for an object type word (Mesh, LodMesh, Texture, FireTexture, Sound...);
// uskUnknown for any other.
TQNSymbolKind QNResourceKindFromObjectType(const QString& TypeWord);
// The identifier at StartColumn..EndColumn is the last segment of a resource object literal
// Type'Package.Group.Name': its kind and the package and group written (empty when not).
bool QNTryParseObjectResourceAt(const QString& S, int IdentifierStartColumn, int IdentifierEndColumn,
                                TQNSymbolKind& ResourceKind, QString& PackageName, QString& GroupName);
// The line is an #exec directive (blanks and tabs before it allowed).
bool QNLineIsExecDirective(const QString& S);
// The lower-case command and action words of "#exec COMMAND ACTION ..."; True when there is a
// command word.
bool QNTryGetExecDirectiveWords(const QString& S, QString& CommandName, QString& ActionName);
// The lower-case key of "Key=Name", "Key='Name'" or "Key=\"Name\"" before the identifier.
bool QNTryGetAssignmentKeyBeforeIdentifier(const QString& S, int IdentifierStartColumn, QString& KeyName);
// The resource kind the key before the identifier asks for (Skin=, MESH=, an #exec IMPORT's
// NAME=...).
bool QNTryGetResourceKindHint(const QString& S, int IdentifierStartColumn, TQNSymbolKind& ResourceKind);
// One key for every declaration of one resource: package, kind, name and group, lower case
// and separated by #1. Empty for null.
QString QNResourceLogicalKey(const QString& PackageName, const TQNSymbol* Symbol);
