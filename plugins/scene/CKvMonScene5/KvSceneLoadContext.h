#ifndef KV_SCENE_LOAD_CONTEXT_H
#define KV_SCENE_LOAD_CONTEXT_H

// What one scene-file load knows about the records it is reading, shared by
// the top scene with every nested scene and sub-scene item it loads (nested
// scenes are objects of their own plug-in, so the context travels by
// pointer). A nested-scene position that points at or inside a record still
// being read, one that was read already in this load, or nesting deeper than
// kv::kMaxSceneDepth makes the sub-scene item fail: a crafted file can then
// neither recurse without end nor make the loader read one nested scene over
// and over.

#include <QPair>
#include <QSet>
#include <QVector>

struct KvSceneLoadContext
{
    int iDepth = 0;                        // nesting level of the scene being read (0: the file's own)
    QVector<QPair<qint64, qint64>> open;   // records being read: [start, end of their tag tables)
    QSet<qint64> nestedStarts;             // nested-scene positions read in this load

    bool Inside(qint64 iPos) const
    {
        for (const auto& r : open)
            if (iPos >= r.first && iPos < r.second)
                return true;
        return false;
    }
};

// Keeps one record on the context's list of records being read for its
// scope.
class KvOpenRecord
{
public:
    KvOpenRecord(KvSceneLoadContext* pContext, qint64 iStart, int iTag1, int iTag2) : m_pContext(pContext)
    {
        if (m_pContext)
            m_pContext->open.append(qMakePair(iStart, iStart + 10 + 8 * qint64(iTag1 + iTag2)));
    }
    ~KvOpenRecord()
    {
        if (m_pContext)
            m_pContext->open.removeLast();
    }
    KvOpenRecord(const KvOpenRecord&) = delete;
    KvOpenRecord& operator=(const KvOpenRecord&) = delete;

private:
    KvSceneLoadContext* m_pContext;
};

#endif
