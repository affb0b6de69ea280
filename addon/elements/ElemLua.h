#pragma once
// The element scripts: the Lua of a settings node run in an element-parent script handler.

class CWoxElemParentLua;
class XmlNode;

class CWoxElemLua {
public:
    // Runs the scripts the node names by its attributes ref, ref1, ref2 ... followed by the
    // node's own text; script errors are raised as exceptions. Not built yet: throws
    // std::runtime_error naming itself, having run nothing.
    static void RunFromXml(CWoxElemParentLua& handler, const XmlNode& node);
};
