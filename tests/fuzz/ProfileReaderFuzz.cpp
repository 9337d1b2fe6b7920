// The settings file's reader over arbitrary bytes: every name the file holds (and the same
// names in other letter cases) reads as the plain second reading of the rules says.
#include "FuzzSupport.h"
#include "ProfileModel.h"

#include "common/Cp1252.h"
#include "settings/ProfileFile.h"

using namespace korvalen;
using namespace korvalen::fuzz;

namespace {

// The name in upper or lower case, when the code page can spell it so.
QByteArray OtherCase(const QByteArray &name, bool upper)
{
    const QString text = FromCp1252(name);
    const QByteArray changed = ToCp1252(upper ? text.toUpper() : text.toLower());
    return changed.size() == name.size() && FromCp1252(changed).size() == text.size() ? changed
                                                                                      : name;
}

QString Value(const std::optional<QByteArray> &v)
{
    return v ? QStringLiteral("\"") + Shown(*v) + QLatin1Char('"') : QStringLiteral("missing");
}

void Compare(const ProfileSnapshot &snapshot, const ProfileModel &model, QByteArrayView section,
             QByteArrayView key)
{
    const auto got = snapshot.Read(section, key);
    const auto want = model.Read(section, key);
    FUZZ_CHECK(got == want, QStringLiteral("[%1] %2 reads %3, should read %4")
                                .arg(Shown(section), Shown(key), Value(got), Value(want)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    const ProfileSnapshot snapshot(bytes);
    const ProfileModel model(bytes);

    // The first names, and a few behind them: a long file repeats itself.
    for (size_t i = 0; i < model.Names().size(); i += i < 64 ? 1 : 17) {
        const ProfileModel::Name &name = model.Names()[i];
        Compare(snapshot, model, name.Section, name.Key);
        Compare(snapshot, model, OtherCase(name.Section, true), OtherCase(name.Key, false));
        Compare(snapshot, model, OtherCase(name.Section, false), OtherCase(name.Key, true));
    }
    for (const QByteArray &section : model.Sections()) {
        Compare(snapshot, model, section, "Project Name");
        Compare(snapshot, model, section, "");
    }
    Compare(snapshot, model, "Project Info", "Project Name");
    Compare(snapshot, model, "", "");
    return 0;
}
