/*
 * Builds QFont objects from font descriptions once, when they are added, and keeps both under the
 * layout id, so that lookups only search the map.
 */
#include "CFontTable.h"

#include "QtConvert.h"

namespace duikit::detail {

CFontTable::CFontTable() : m_default{Make(TFontInfo{}), TFontInfo{}} {}

QFont CFontTable::Make(const TFontInfo& info)
{
    QFont font(ToQString(info.sFontName));
    // setPixelSize needs a positive value, so a size of 0 or below becomes 12.
    font.setPixelSize(info.iSize > 0 ? info.iSize : 12);
    font.setBold(info.bBold);
    font.setUnderline(info.bUnderline);
    font.setItalic(info.bItalic);
    return font;
}

void CFontTable::Add(int id, const TFontInfo& info, bool isDefault)
{
    Entry entry{Make(info), info};
    // The default takes its copy before entry is moved into the map; a later default replaces an
    // earlier one.
    if (isDefault)
        m_default = entry;
    m_fonts[id] = std::move(entry);
}

const CFontTable::Entry& CFontTable::Find(int id) const
{
    const auto it = m_fonts.find(id);
    return it == m_fonts.end() ? m_default : it->second;
}

const QFont& CFontTable::Get(int id) const
{
    return Find(id).font;
}

const TFontInfo& CFontTable::Info(int id) const
{
    return Find(id).info;
}

}  // namespace duikit::detail
