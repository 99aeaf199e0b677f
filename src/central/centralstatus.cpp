/*
 * Turns a CentralStatus into one line, in Chinese or English. CentralStatusText puts missing day
 * files, a shared desk name and the link's state (with the sender's reason in parentheses) first,
 * then refused and waiting readings. CentralStatusLine puts the link and the waiting count first
 * and gives no reason. Both put the same prefix in front, join the parts with the language's
 * separator, and say "up to date" when no part applies.
 */
#include "centralstatus.h"

#include "bilingual.h"

#include <QStringList>

namespace {

constexpr Bilingual kPrefix{u"中心库：", u"central: "};
constexpr Bilingual kUpToDate{u"已是最新", u"up to date"};
constexpr Bilingual kUnreachable{u"无法连接", u"unreachable"};
constexpr Bilingual kRefusing{u"服务器出错", u"server error"};
constexpr Bilingual kPasswordRefused{u"服务器拒绝了密码", u"the server refused the password"};
constexpr Bilingual kMissing{u"日文件缺失", u"day files missing"};
constexpr Bilingual kNameShared{u"工位名称已被另一台电脑使用",
                                u"desk name used by another installation"};
// The Chinese text joins parts with a full-width comma and no space.
constexpr Bilingual kSeparator{u"，", u", "};

// Waiting(12, English) gives "12 waiting". The word has no plural form in either language.
QString Waiting(int count, Language language)
{
    return QString::number(count) + Bilingual{u" 条待发送", u" waiting"}.in(language);
}

QString SetAside(int count, Language language)
{
    // Only the English wording follows the count; both branches give the same Chinese. SetAside(1,
    // English) gives "1 reading refused", and SetAside(3, English) gives "3 readings refused".
    const Bilingual refused = count == 1 ? Bilingual{u" 条被拒收", u" reading refused"}
                                         : Bilingual{u" 条被拒收", u" readings refused"};
    return QString::number(count) + refused.in(language);
}

} // namespace

QString CentralStatusText(const CentralStatus &status, Language language)
{
    QStringList parts;
    if (status.missing > 0)
        parts.append(kMissing.in(language));
    if (status.nameShared)
        parts.append(kNameShared.in(language));
    if (status.link == CentralStatus::Link::PasswordRefused)
        parts.append(kPasswordRefused.in(language));
    // Only these two link states carry the reason, and it is not translated. Unreachable with
    // reason "timeout" gives "unreachable (timeout)".
    if (status.link == CentralStatus::Link::Unreachable ||
        status.link == CentralStatus::Link::Refusing) {
        QString part = status.link == CentralStatus::Link::Unreachable ? kUnreachable.in(language)
                                                                       : kRefusing.in(language);
        if (!status.reason.isEmpty())
            part += QStringLiteral(" (") + status.reason + u')';
        parts.append(part);
    }
    if (status.setAside > 0)
        parts.append(SetAside(status.setAside, language));
    if (status.waiting > 0)
        parts.append(Waiting(status.waiting, language));
    // Reached only when every count is zero, the name is not shared and the link is in none of the
    // three failing states.
    if (parts.isEmpty())
        parts.append(kUpToDate.in(language));
    // With missing 2 and waiting 5 in English, this gives "central: day files missing, 5 waiting".
    // The missing count itself is never shown.
    return kPrefix.in(language) + parts.join(kSeparator.in(language));
}

// Unreachable with waiting 4 in English gives "central: unreachable, 4 waiting".
QString CentralStatusLine(const CentralStatus &status, Language language)
{
    QStringList parts;
    if (status.link == CentralStatus::Link::PasswordRefused)
        parts.append(kPasswordRefused.in(language));
    if (status.link == CentralStatus::Link::Unreachable)
        parts.append(kUnreachable.in(language));
    if (status.link == CentralStatus::Link::Refusing)
        parts.append(kRefusing.in(language));
    if (status.waiting > 0)
        parts.append(Waiting(status.waiting, language));
    if (status.missing > 0)
        parts.append(kMissing.in(language));
    if (status.nameShared)
        parts.append(kNameShared.in(language));
    if (status.setAside > 0)
        parts.append(SetAside(status.setAside, language));
    if (parts.isEmpty())
        parts.append(kUpToDate.in(language));
    return kPrefix.in(language) + parts.join(kSeparator.in(language));
}
