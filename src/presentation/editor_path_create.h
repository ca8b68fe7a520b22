#pragma once
// A course laid out as the child objects of this object. The point list is
// built by RebuildPath (the level generator and editor tools call it) and
// stored with the level; at run time the stored list is used as it is.
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class EditorPathCreate : public Component {
public:
    YM_COMPONENT(EditorPathCreate)

    Color rayColor = Color::white();  // how editor tools draw the course
    std::vector<Ref<GameObject>> path_objs;  // the points, in order
    std::vector<Ref<GameObject>> theArray;   // scratch: the whole subtree while rebuilding

    // Tool time only: path_objs becomes every object under this one, depth
    // first, parent before children, children in order (inactive ones too).
    void RebuildPath();

    int point_count() const { return static_cast<int>(path_objs.size()); }
};

}  // namespace ym
