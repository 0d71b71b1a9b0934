// Profile XML files: read in both forms, written through both forms. A
// write that reports success must leave a file that parses again as a
// profile and gives back the value written.

#include "FuzzSupport.h"

#include "KVTool5.h"

#include <QDomDocument>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// The tests run from left to right: the root's name is looked at only after the file has opened
// and parsed as XML. A missing file, broken XML or another root element all give false.
bool Parses(const QString& strFile)
{
    QFile f(strFile);
    QDomDocument doc;
    return f.open(QIODevice::ReadOnly | QIODevice::Text) && doc.setContent(&f) &&
           doc.documentElement().tagName() == QLatin1String("Kelv");
}

// A write that reports failure passes, since arbitrary input may rightly be refused. The file is
// opened again by name, so what was written must have reached it by the time of the call.
void Check(bool boWritten, const QString& strFile, const char* pWhat)
{
    if (boWritten && !Parses(strFile)) {
        std::fprintf(stderr, "%s reported success but left a file that does not parse\n", pWhat);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CKVTool5 tool;
    const QString path = tessel::fuzz::WriteInput(data, size, QStringLiteral("profile.xml"));
    if (path.isEmpty())
        return 0;
    QString value;
    // The values read here are not judged, as any input may lack the section; these reads only
    // have to get through the input.
    tool.ReadProfile(QStringLiteral("Diagnostics"), QStringLiteral("Enabled"), value, QStringLiteral("0"), path);
    {
        // This document is gone before the first write, and both of its readers see the input as
        // it came.
        QDomDocument doc;
        tool.InitialReadProfile(&doc, path);
        tool.ReadProfile(QStringLiteral("PrintService"), QStringLiteral("LocalPort"), value, QString(), &doc);
        tool.ReadProfile2(QStringLiteral("Section"), QStringLiteral("Key"), value, QString(), &doc);
    }

    const bool boWritten = tool.WriteProfile(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("Value"), path);
    Check(boWritten, path, "WriteProfile");
    if (boWritten) {
        // The default for the read is empty, so a missing key cannot pass for "Value".
        QString back;
        if (!tool.ReadProfile(QStringLiteral("Fuzz"), QStringLiteral("Key"), back, QString(), path) ||
            back != QLatin1String("Value")) {
            std::fprintf(stderr, "WriteProfile reported success but the value does not read back\n");
            std::abort();
        }
    }

    // The first file has been changed by WriteProfile above, so the document form gets a fresh
    // copy of the same input.
    const QString second = tessel::fuzz::WriteInput(data, size, QStringLiteral("profile2.xml"));
    QDomDocument doc;
    QFile* pFile = nullptr;
    if (tool.InitialWriteProfile(&doc, second, &pFile)) {
        const bool boA = tool.WriteProfile(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), &doc, pFile, true);
        Check(boA, second, "WriteProfile (document)");
        // The value holds characters that XML must escape; a raw < or & would make the parse in
        // Check fail. This second write goes through the same document and file as the first, so
        // it must replace the earlier text: a second root element after the first would not parse.
        const bool boB = tool.WriteProfile2(QStringLiteral("Sec"), QStringLiteral("Key"), QStringLiteral("x<&>\"y"), &doc, pFile, true);
        Check(boB, second, "WriteProfile2");
        // Comes after both checks, so these look at the file while pFile is still in use.
        tool.EndWriteProfile(pFile);
    }
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    CKVTool5 tool;
    const QString path = tessel::fuzz::WorkPath(QStringLiteral("seed.xml"));
    // A file left by an earlier run would otherwise carry its old entries into the seed.
    QFile::remove(path);
    bool ok = tool.WriteProfile(QStringLiteral("Diagnostics"), QStringLiteral("Enabled"), QStringLiteral("1"), path);
    ok &= tool.WriteProfile(QStringLiteral("PrintService"), QStringLiteral("LocalPort"), QStringLiteral("8929"), path);
    // A value with &, < and > puts escaped text into the seed.
    ok &= tool.WriteProfile(QStringLiteral("Database"), QStringLiteral("Password"), QStringLiteral("a&b<c>"), path);
    ok &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("sections.xml"), tessel::fuzz::ReadFile(path));
    const QString path2 = tessel::fuzz::WorkPath(QStringLiteral("seed2.xml"));
    QFile::remove(path2);
    QDomDocument doc;
    QFile* pFile = nullptr;
    ok &= tool.InitialWriteProfile(&doc, path2, &pFile);
    ok &= tool.WriteProfile2(QStringLiteral("Language"), QStringLiteral("ID"), QStringLiteral("2"), &doc, pFile, true);
    ok &= tool.WriteProfile2(QStringLiteral("Window"), QStringLiteral("Title"), QStringLiteral("Tessel"), &doc, pFile, true);
    tool.EndWriteProfile(pFile);
    ok &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("elements.xml"), tessel::fuzz::ReadFile(path2));
    return ok ? 0 : 1;
}
