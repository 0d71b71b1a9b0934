#include "ProfileSnapshot.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

namespace tessel::intake {

ProfileSnapshot::ProfileSnapshot(const QString& strFile)
{
    if (strFile.isEmpty())
        return;
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    *this = FromFileBytes(file.readAll());
}

QByteArray ProfileSnapshot::TextOf(const QByteArray& fileBytes)
{
    if (!fileBytes.contains('\r'))
        return fileBytes;
    QByteArray text = fileBytes;
    text.removeIf([](char c) { return c == '\r'; });
    return text;
}

ProfileSnapshot ProfileSnapshot::FromFileBytes(const QByteArray& fileBytes) { return FromText(TextOf(fileBytes)); }

ProfileSnapshot::ProfileSnapshot(const QDomDocument& doc) { Load(doc); }

void ProfileSnapshot::Load(const QDomDocument& doc)
{
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("Kelv"))
        return;
    m_bProfile = true;
    for (QDomElement section = root.firstChildElement(); !section.isNull(); section = section.nextSiblingElement()) {
        if (section.tagName() != QLatin1String("Section"))
            continue;
        const QString strName = section.attribute(QStringLiteral("Name"));
        // Later sections of a name are never searched.
        if (m_hashSections.contains(strName))
            continue;
        QHash<QString, QString>& keys = m_hashSections[strName];
        for (QDomElement key = section.firstChildElement(); !key.isNull(); key = key.nextSiblingElement()) {
            if (key.tagName() != QLatin1String("Key"))
                continue;
            const QString strData = key.attribute(QStringLiteral("data"));
            for (QDomNode c = key.firstChild(); !c.isNull(); c = c.nextSibling()) {
                if (c.isText() && !keys.contains(c.nodeValue()))
                    keys.insert(c.nodeValue(), strData);
            }
        }
    }
}

ProfileSnapshot ProfileSnapshot::FromText(const QByteArray& bytes, bool* pbParsedWhole)
{
    ProfileSnapshot snap;
    const bool bStreamed = snap.Stream(bytes);
    if (pbParsedWhole)
        *pbParsedWhole = !bStreamed;
    if (bStreamed)
        return snap;
    snap = ProfileSnapshot();
    QDomDocument doc;
    if (doc.setContent(bytes))
        snap.Load(doc);
    return snap;
}

// The lookups of Load() taken from the reader's tokens: the document parser
// reads the text with the same reader (no namespace processing) and makes
// one node per token, so the first Section and Key and every non-blank text
// token directly inside a Key are those Load() finds. false for anything
// whose document form is not plain from the tokens alone.
bool ProfileSnapshot::Stream(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    int iDepth = 0;              // elements open
    bool bRootSeen = false;      // the document element started
    bool bSkipSection = false;   // a later section of a name already read
    QHash<QString, QString>* pKeys = nullptr; // the section being read
    bool bInKey = false;         // directly inside a Key of that section
    QString strData;             // that Key's "data"
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++iDepth;
            const QStringView name = reader.qualifiedName();
            if (iDepth == 1) {
                if (bRootSeen)
                    return false;
                bRootSeen = true;
                m_bProfile = name == QLatin1String("Kelv");
            } else if (!m_bProfile) {
                // Nothing below another root is looked up.
            } else if (iDepth == 2) {
                pKeys = nullptr;
                bSkipSection = true;
                if (name == QLatin1String("Section")) {
                    const QString strName = reader.attributes().value(QLatin1String("Name")).toString();
                    if (!m_hashSections.contains(strName)) {
                        pKeys = &m_hashSections[strName];
                        bSkipSection = false;
                    }
                }
            } else if (iDepth == 3 && pKeys && !bSkipSection && name == QLatin1String("Key")) {
                bInKey = true;
                strData = reader.attributes().value(QLatin1String("data")).toString();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (iDepth == 3)
                bInKey = false;
            else if (iDepth == 2)
                pKeys = nullptr;
            --iDepth;
            break;
        case QXmlStreamReader::Characters:
            if (bInKey && iDepth == 3) {
                const QString strText = reader.text().toString();
                // Whether the document keeps a blank text is the parser's
                // own rule: leave it to the parser.
                if (reader.isWhitespace() || strText.trimmed().isEmpty())
                    return false;
                if (!pKeys->contains(strText))
                    pKeys->insert(strText, strData);
            }
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        default:
            // A document type, an entity reference, an error.
            return false;
        }
    }
    return !reader.hasError() && bRootSeen;
}

bool ProfileSnapshot::Has(const QString& strSection, const QString& strKey) const
{
    const auto it = m_hashSections.constFind(strSection);
    return it != m_hashSections.cend() && it->contains(strKey);
}

QString ProfileSnapshot::Read(const QString& strSection, const QString& strKey, const QString& strDefault) const
{
    const auto it = m_hashSections.constFind(strSection);
    if (it == m_hashSections.cend())
        return strDefault;
    const auto key = it->constFind(strKey);
    return key == it->cend() ? strDefault : *key;
}

} // namespace tessel::intake
