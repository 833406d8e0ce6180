#pragma once

#include "TFontInfo.h"

#include <QFont>

#include <map>

namespace duikit::detail {

// The fonts of one window by layout id; unknown ids (and -1) give the default.
class CFontTable {
public:
    CFontTable();
    void Add(int id, const TFontInfo& info, bool isDefault);
    const QFont& Get(int id) const;
    const TFontInfo& Info(int id) const;

private:
    struct Entry {
        QFont font;
        TFontInfo info;
    };
    static QFont Make(const TFontInfo& info);
    const Entry& Find(int id) const;

    std::map<int, Entry> m_fonts;
    Entry m_default;
};

}  // namespace duikit::detail
