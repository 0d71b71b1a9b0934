#include "ProfileSnapshot.h"

#include <QDomDocument>
#include <QFile>

namespace tessel::intake {

ProfileSnapshot::ProfileSnapshot(const QString& strFile)
{
    if (strFile.isEmpty())
        return;
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return;
    Load(doc);
}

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
