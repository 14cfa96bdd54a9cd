#include "search/Stemmer.h"

#include <libstemmer.h>
#include <memory>

namespace search {
namespace {

struct StemmerDeleter
{
    void operator()(sb_stemmer *stemmer) const { sb_stemmer_delete(stemmer); }
};

// Made on first use so that start-up pays nothing for it; the program has one thread.
sb_stemmer *russian()
{
    static const std::unique_ptr<sb_stemmer, StemmerDeleter> stemmer(
        sb_stemmer_new("russian", "UTF_8"));
    return stemmer.get();
}

} // namespace

QString russianStem(const QString &word)
{
    sb_stemmer *stemmer = russian();
    if (!stemmer || word.isEmpty())
        return word;
    const QByteArray utf8 = word.toUtf8();
    const sb_symbol *stem = sb_stemmer_stem(
        stemmer, reinterpret_cast<const sb_symbol *>(utf8.constData()), int(utf8.size()));
    if (!stem)
        return word;
    return QString::fromUtf8(reinterpret_cast<const char *>(stem), sb_stemmer_length(stemmer));
}

} // namespace search
