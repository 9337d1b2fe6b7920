// The settings file's writer: one Write over an arbitrary file, then the promises. A name the
// file cannot hold is refused and the file left alone; any other write succeeds, the key reads
// back as written, no other key reads differently, and every other line stays as it was.
//
// Input: a control line, then the file. The control line is a flags byte, then the section,
// the key and the value separated by 0x1F. Flags: 1 takes the section, 2 the section and the
// key, of the file's own key line numbered by the section field's first byte (so that existing
// keys are hit); 4 changes their letter case; 8 leaves an empty file missing.
#include "FuzzSupport.h"
#include "ProfileModel.h"

#include "settings/ProfileFile.h"

#include <QFile>

using namespace korvalen;
using namespace korvalen::fuzz;

namespace {

struct Request
{
    QByteArray Section, Key, Value, File;
    bool Missing = false;
};

Request Decode(const QByteArray &input)
{
    Request r;
    const qsizetype eol = input.indexOf('\n');
    const QByteArray control = eol < 0 ? input : input.left(eol);
    r.File = eol < 0 ? QByteArray() : input.mid(eol + 1);
    const int flags = control.isEmpty() ? 0 : static_cast<unsigned char>(control[0]);
    const QList<QByteArray> parts = control.mid(1).split('\x1F');
    r.Section = parts.value(0);
    r.Key = parts.value(1);
    r.Value = parts.value(2);
    r.Missing = (flags & 8) != 0 && r.File.isEmpty();

    const ProfileModel model(r.File);
    const int pick = r.Section.isEmpty() ? 0 : static_cast<unsigned char>(r.Section[0]);
    if ((flags & 2) && !model.Names().empty()) {
        const ProfileModel::Name &name = model.Names()[pick % model.Names().size()];
        r.Section = name.Section;
        r.Key = name.Key;
    } else if ((flags & 1) && !model.Sections().empty()) {
        r.Section = model.Sections()[pick % model.Sections().size()];
    }
    if (flags & 4) {
        r.Section = r.Section.toUpper();
        r.Key = r.Key.toLower();
    }
    return r;
}

bool SameKey(const ProfileModel::Name &name, const Request &r)
{
    return ProfileModel::Fold(name.Section) == ProfileModel::Fold(r.Section) &&
           ProfileModel::Fold(name.Key) == ProfileModel::Fold(r.Key);
}

void CheckOthersUnchanged(const ProfileModel &before, const ProfileModel &after, const Request &r)
{
    for (const ProfileModel *names : {&before, &after}) {
        for (const ProfileModel::Name &name : names->Names()) {
            if (SameKey(name, r))
                continue;
            FUZZ_CHECK(
                before.Read(name.Section, name.Key) == after.Read(name.Section, name.Key),
                QStringLiteral("writing [%1] %2 changed [%3] %4")
                    .arg(Shown(r.Section), Shown(r.Key), Shown(name.Section), Shown(name.Key)));
        }
    }
}

// Lines without the CRs that end them: a last line without line end gets a CR LF when a line
// is added behind it, and its own last CR becomes part of it.
std::vector<QByteArrayView> Lines(const QByteArray &bytes)
{
    std::vector<QByteArrayView> lines = SplitLines(bytes);
    for (QByteArrayView &line : lines) {
        while (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// The old lines, in order, within the new ones: one replaced, or one or two (a new section's
// header) added.
void CheckLinesKept(const QByteArray &oldBytes, const QByteArray &newBytes, bool keyExisted)
{
    const std::vector<QByteArrayView> was = Lines(oldBytes);
    const std::vector<QByteArrayView> now = Lines(newBytes);
    size_t differing = 0;
    if (keyExisted) {
        FUZZ_CHECK(was.size() == now.size(), QStringLiteral("a replaced value added lines"));
        for (size_t i = 0; i < was.size(); ++i)
            differing += was[i] != now[i] ? 1 : 0;
        FUZZ_CHECK(differing <= 1,
                   QStringLiteral("a replaced value changed %1 lines").arg(differing));
        return;
    }
    size_t j = 0;
    for (const QByteArrayView line : was) {
        while (j < now.size() && now[j] != line) {
            ++differing;
            ++j;
        }
        FUZZ_CHECK(j < now.size(), QStringLiteral("a line was lost: ") + Shown(line));
        ++j;
    }
    differing += now.size() - j;
    FUZZ_CHECK(differing >= 1 && differing <= 2,
               QStringLiteral("a new key added %1 lines").arg(differing));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Request r = Decode(Bytes(data, size));
    const QString path = ScratchFile(QStringLiteral("FourCh.ini"));
    QFile::remove(path);
    if (!r.Missing)
        WriteFile(path, r.File);

    const bool holdable =
        ProfileModel::IsHoldableName(r.Section, true) && ProfileModel::IsHoldableName(r.Key, false);
    FUZZ_CHECK(ProfileFile::IsHoldableName(r.Section, true) ==
                       ProfileModel::IsHoldableName(r.Section, true) &&
                   ProfileFile::IsHoldableName(r.Key, false) ==
                       ProfileModel::IsHoldableName(r.Key, false),
               QStringLiteral("the names [%1] %2 are judged otherwise")
                   .arg(Shown(r.Section), Shown(r.Key)));

    ProfileFile file(path);
    const bool written = file.Write(r.Section, r.Key, r.Value);
    FUZZ_CHECK(written == holdable, QStringLiteral("Write of [%1] %2 returned %3")
                                        .arg(Shown(r.Section), Shown(r.Key))
                                        .arg(written));
    if (!holdable) {
        FUZZ_CHECK(QFile::exists(path) != r.Missing && ReadFile(path) == r.File,
                   QStringLiteral("a refused write changed the file"));
        return 0;
    }

    const QByteArray bytes = ReadFile(path);
    const ProfileModel before(r.File);
    const ProfileModel after(bytes);
    const QByteArray expected = ProfileModel::ReadsAs(r.Value);
    FUZZ_CHECK(after.Read(r.Section, r.Key) == expected,
               QStringLiteral("[%1] %2 reads \"%3\" after writing \"%4\"")
                   .arg(Shown(r.Section), Shown(r.Key),
                        Shown(after.Read(r.Section, r.Key).value_or("(missing)")), Shown(r.Value)));
    FUZZ_CHECK(file.Read(r.Section, r.Key) == expected,
               QStringLiteral("the reader disagrees with the plain reading after the write"));
    if (ProfileModel::IsHoldableValue(r.Value))
        FUZZ_CHECK(expected == r.Value, QStringLiteral("a holdable value reads otherwise"));
    CheckOthersUnchanged(before, after, r);
    CheckLinesKept(r.File, bytes, before.Read(r.Section, r.Key).has_value());

    // The same write again finds nothing to change.
    FUZZ_CHECK(file.Write(r.Section, r.Key, r.Value) && ReadFile(path) == bytes,
               QStringLiteral("a second identical write changed the file"));
    return 0;
}
