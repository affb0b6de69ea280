// The join settings nodes of the settings files on arbitrary text: the connection filter
// ("conntype" and its distances), the joint settings (tenon, dovetail, balk wedge, cut) and
// the groove and balk cut settings, read from the document's root and from each of its
// first children. The filter reads its flags or raises its XMLException `Bad conntype="..."`;
// every reader leaves its reals finite and its choices among those it knows, keeps what it
// is told to keep, and reads the same node the same way twice.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "machining/ConnFilter.h"
#include "machining/JointSettings.h"
#include "shell/XmlAccess.h"

namespace {

// A broken property names its line and stops the run.
#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_jointxml: the property at line %d does not hold\n", line);
        std::abort();
    }
}

template <class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void Filter(const XmlNode& node)
{
    CWoxConnFilter f;
    f.keptEnds.push_back({});
    std::string error;
    try {
        f.ReadXml(node);
    } catch (const std::exception& e) {
        error = e.what();
    }
    Check(f.keptEnds.size() == 1);
    if (!error.empty()) {
        Check(error.compare(0, 14, "Bad conntype=\"") == 0);
        return;
    }
    const int32_t known = CWoxConnFilter::kEndToEnd | CWoxConnFilter::kEndToLine | CWoxConnFilter::kLineToEnd |
                          CWoxConnFilter::kLineX | CWoxConnFilter::kHasX;
    Check((f.flags & ~known) == 0);
    for (double v : {f.mindisttoend, f.disttoend, f.maxdisttoend, f.maxdisttoendop})
        Check(std::isfinite(v));
    CWoxConnFilter again;
    again.ReadXml(node);
    Check(again.flags == f.flags && again.mindisttoend == f.mindisttoend && again.disttoend == f.disttoend &&
          again.maxdisttoend == f.maxdisttoend && again.maxdisttoendop == f.maxdisttoendop);
}

void Joint(const XmlNode& node)
{
    CWoxJointSettings s;
    s.removepart = 3;
    s.endshape = 7;
    s.ReadXml(node, nullptr);
    Check(s.kind == CWoxJointSettings::kKindTenon || s.kind == CWoxJointSettings::kKindDovetail ||
          s.kind == CWoxJointSettings::kKindBalkWedge || s.kind == CWoxJointSettings::kKindCut);
    Check(s.removepart >= 1 && s.removepart <= 3);
    Check(s.endshape >= 1 && s.endshape <= 7 && s.endshape != 5 && s.endshape != 6);
    Check(s.deletefirst <= 1 && s.toend <= 1 && s.recordFlag == 1);
    for (double v : {s.extendmaxlen, s.jointgap, s.len, s.bordertop, s.borderbot, s.borderside, s.roundingr, s.endgap,
                     s.sidegap, s.topgap, s.angle, s.expandopfind, s.bottomwidth})
        Check(std::isfinite(v));
    CWoxJointSettings again;
    again.removepart = 3;
    again.endshape = 7;
    again.ReadXml(node, nullptr);
    Check(SameBytes(s, again));
}

void GroCut(const XmlNode& node)
{
    CWoxGroCutSettings s;
    s.extendmaxlen = 50.0;
    s.ReadXml(node);
    Check(s.kind == 1 || s.kind == 2);
    Check(s.extendmaxlen == 50.0);
    for (double v : {s.bordertop, s.borderbot, s.borderside, s.overtop, s.overbot, s.overleft, s.overright,
                     s.overlen[0], s.overlen[1], s.forcedepth})
        Check(std::isfinite(v));
    CWoxGroCutSettings again;
    again.extendmaxlen = 50.0;
    again.ReadXml(node);
    Check(again.kind == s.kind && again.overtop == s.overtop && again.overbot == s.overbot &&
          again.overleft == s.overleft && again.overright == s.overright && again.forcedepth == s.forcedepth &&
          again.forcetargetside == s.forcetargetside && again.force90 == s.force90);
}

void ReadAll(const XmlNode& node)
{
    Filter(node);
    Joint(node);
    GroCut(node);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    XmlParseError err;
    XmlNode root = XmlParseText(reinterpret_cast<const char*>(data), size, nullptr, &err);
    if (root.IsEmpty())
        return 0;
    ReadAll(root);
    XmlChildIter it(root);
    int children = 0;
    for (XmlNode child; children < 16 && it.Get(child); it.Next(), ++children)
        ReadAll(child);
    return 0;
}
