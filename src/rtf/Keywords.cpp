#include "rtf/Keywords.h"

#include <QHash>
#include <utility>

namespace rtf {

namespace {

const QHash<QByteArrayView, Keyword> &keywords()
{
    static const QHash<QByteArrayView, Keyword> table = [] {
        QHash<QByteArrayView, Keyword> t;
        const std::pair<const char *, Kw> words[] = {
            {"fonttbl", Kw::FontTable},
            {"colortbl", Kw::ColorTable},
            {"pict", Kw::Picture},
            {"field", Kw::Field},
            {"fldinst", Kw::FieldInstruction},
            {"fldrslt", Kw::FieldResult},
            {"shppict", Kw::ShapePicture},
            {"nesttableprops", Kw::NestedRowProps},
            {"upr", Kw::Alternatives},
            {"bkmkstart", Kw::Bookmark},
            {"ud", Kw::UnicodeAlternative},
            {"ansi", Kw::Ansi},
            {"mac", Kw::Mac},
            {"pc", Kw::Pc},
            {"pca", Kw::Pca},
            {"ansicpg", Kw::AnsiCodePage},
            {"deff", Kw::DefaultFont},
            {"uc", Kw::UnicodeSkip},
            {"u", Kw::Unicode},
            {"bin", Kw::Binary},
            {"f", Kw::Font},
            {"fcharset", Kw::FontCharset},
            {"cpg", Kw::FontCodePage},
            {"froman", Kw::FontRoman},
            {"fswiss", Kw::FontSwiss},
            {"fmodern", Kw::FontModern},
            {"fscript", Kw::FontScript},
            {"fdecor", Kw::FontDecor},
            {"red", Kw::Red},
            {"green", Kw::Green},
            {"blue", Kw::Blue},
            {"plain", Kw::Plain},
            {"b", Kw::Bold},
            {"i", Kw::Italic},
            {"ulnone", Kw::UnderlineNone},
            {"strike", Kw::Strike},
            {"striked", Kw::Strike},
            {"super", Kw::Superscript},
            {"sub", Kw::Subscript},
            {"nosupersub", Kw::NoSuperSub},
            {"up", Kw::Up},
            {"dn", Kw::Down},
            {"fs", Kw::FontSize},
            {"cf", Kw::Foreground},
            {"cb", Kw::Background},
            {"highlight", Kw::Background},
            {"chcbpat", Kw::Background},
            {"v", Kw::Hidden},
            {"par", Kw::Par},
            {"sect", Kw::Par},
            {"page", Kw::Page},
            {"pard", Kw::Pard},
            {"ql", Kw::AlignLeft},
            {"qr", Kw::AlignRight},
            {"qc", Kw::AlignCenter},
            {"qj", Kw::AlignJustify},
            {"qd", Kw::AlignJustify},
            {"li", Kw::LeftIndent},
            {"lin", Kw::LeftIndent},
            {"ri", Kw::RightIndent},
            {"rin", Kw::RightIndent},
            {"fi", Kw::FirstIndent},
            {"sb", Kw::SpaceBefore},
            {"sa", Kw::SpaceAfter},
            {"sl", Kw::LineSpacing},
            {"slmult", Kw::LineMultiple},
            {"intbl", Kw::InTable},
            {"itap", Kw::NestingLevel},
            {"trowd", Kw::RowDefaults},
            {"cellx", Kw::CellRight},
            {"trleft", Kw::RowLeft},
            {"trgaph", Kw::RowGap},
            {"clmgf", Kw::MergeFirst},
            {"clmrg", Kw::MergeNext},
            {"clvmgf", Kw::VMergeFirst},
            {"clvmrg", Kw::VMergeNext},
            {"clcbpat", Kw::CellShading},
            {"clvertalt", Kw::CellTop},
            {"clvertalc", Kw::CellMiddle},
            {"clvertalb", Kw::CellBottom},
            {"trql", Kw::RowAlignLeft},
            {"trqc", Kw::RowAlignCenter},
            {"trqr", Kw::RowAlignRight},
            {"caps", Kw::Caps},
            {"scaps", Kw::SmallCaps},
            {"deftab", Kw::DefaultTab},
            {"tx", Kw::TabStop},
            {"tqr", Kw::TabRight},
            {"tqc", Kw::TabCenter},
            {"tqdec", Kw::TabDecimal},
            {"cell", Kw::Cell},
            {"nestcell", Kw::NestedCell},
            {"row", Kw::Row},
            {"nestrow", Kw::NestedRow},
            {"chftn", Kw::FootnoteMark},
            {"pngblip", Kw::Png},
            {"jpegblip", Kw::Jpeg},
            {"picw", Kw::PicWidth},
            {"pich", Kw::PicHeight},
            {"picwgoal", Kw::PicGoalWidth},
            {"pichgoal", Kw::PicGoalHeight},
            {"picscalex", Kw::PicScaleX},
            {"picscaley", Kw::PicScaleY},
            {"wmetafile", Kw::Wmf},
            {"emfblip", Kw::Emf},
            {"dibitmap", Kw::Dib},
            {"wbitmap", Kw::Ddb},
            {"macpict", Kw::MacPict},
            {"wbmbitspixel", Kw::BitsPerPixel},
            {"wbmplanes", Kw::Planes},
            {"wbmwidthbytes", Kw::WidthBytes},
            {"listtable", Kw::ListTable},
            {"listoverridetable", Kw::ListOverrideTable},
            {"leveltext", Kw::LevelText},
            {"listtext", Kw::ListText},
            {"pntext", Kw::ListText},
            {"shp", Kw::Shape},
            {"shpinst", Kw::ShapeInstructions},
            {"sp", Kw::ShapeProperty},
            {"sn", Kw::PropertyName},
            {"sv", Kw::PropertyValue},
            {"shprslt", Kw::ShapeResult},
            {"nonshppict", Kw::NonShapePicture},
            {"picprop", Kw::PictureProperties},
            {"object", Kw::Object},
            {"result", Kw::ObjectResult},
            {"list", Kw::List},
            {"listid", Kw::ListId},
            {"listlevel", Kw::ListLevel},
            {"levelnfc", Kw::LevelFormat},
            {"levelnfcn", Kw::LevelFormat},
            {"levelstartat", Kw::LevelStartAt},
            {"levelnorestart", Kw::LevelNoRestart},
            {"levelfollow", Kw::LevelFollow},
            {"levellegal", Kw::LevelLegal},
            {"listoverride", Kw::ListOverride},
            {"lfolevel", Kw::OverrideLevel},
            {"listoverridestartat", Kw::OverrideStartAt},
            {"ls", Kw::ListSelect},
            {"ilvl", Kw::ListLevelSelect},
        };
        for (const auto &[name, kw] : words)
            t.insert(QByteArrayView(name), {kw});
        // Destinations whose text is never shown.
        for (const char *name : {"stylesheet",   "levelnumbers", "listname",
                                 "shptxt",       "shpgrp",       "info",
                                 "filetbl",      "revtbl",       "header",
                                 "headerl",      "headerr",      "headerf",
                                 "footer",       "footerl",      "footerr",
                                 "footerf",      "footnote",     "ftnsep",
                                 "ftnsepc",      "ftncn",        "aftnsep",
                                 "aftnsepc",     "aftncn",       "xe",
                                 "tc",           "txe",          "rxe",
                                 "private",      "pgdsctbl",     "template",
                                 "docvar",       "pn",           "pntxta",
                                 "pntxtb",       "nonesttables", "objdata",
                                 "datafield",    "themedata",    "colorschememapping",
                                 "latentstyles", "rsidtbl",      "generator",
                                 "xmlnstbl",     "mmathPr",      "bkmkend",
                                 "annotation",   "atnid",        "atnauthor",
                                 "blipuid",      "fldtype"})
            t.insert(QByteArrayView(name), {Kw::Skip});
        for (const char *name : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                                 "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                                 "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.insert(QByteArrayView(name), {Kw::Underline});
        for (const char *name : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr", "trbrdrt", "trbrdrl",
                                 "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv"})
            t.insert(QByteArrayView(name), {Kw::Border});
        const std::pair<const char *, char16_t> specials[] = {
            {"tab", u'\t'},      {"line", 0x2028},    {"emdash", 0x2014},    {"endash", 0x2013},
            {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},   {"bullet", 0x2022},
            {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            {"zwj", 0x200D},     {"zwnj", 0x200C},    {"ltrmark", 0x200E},   {"rtlmark", 0x200F},
        };
        for (const auto &[name, ch] : specials)
            t.insert(QByteArrayView(name), {Kw::Char, ch});
        return t;
    }();
    return table;
}

} // namespace

Keyword findKeyword(QByteArrayView word)
{
    // \uN is by far the most frequent word in documents saved by word processors.
    if (word == "u")
        return {Kw::Unicode};
    const auto &table = keywords();
    const auto found = table.constFind(word);
    return found == table.constEnd() ? Keyword{} : *found;
}

} // namespace rtf
