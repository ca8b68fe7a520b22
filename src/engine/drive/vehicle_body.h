#pragma once
// A vehicle's body as one mesh: the shaped parts of its cab, hood, bed, box,
// tank or tipper, windows and lamps are listed in the prefab and merged when
// the object wakes into the MeshFilter beside this component, so a whole body
// draws as two draw calls: the painted parts in their vertex colours
// (sub-mesh 0, for a `builtin:vertexcolor` material) and the lamps (sub-mesh
// 1, for a bright material). The wheels and the switched lights stay objects
// of their own, since they move or change material. Looks only: the body has
// no collider and never changes how the vehicle drives.
//
//   {"shape": "box", "color": "#C8322B", "position": [0, 0.4, 1.2], "size": [1.0, 0.7, 1.6],
//    "bevel": 0.08, "taper": [0.9, 0.8, -0.1]}
//
// Shapes: "box" (size along x, y, z; `bevel` rounds its edges by that radius
// in metres), "cylinder" (round across x and z, `size.y` long along y) and
// "sphere" (an ellipsoid `size` across). `taper` narrows the part's top (its
// +y end) to taper.x of the width and taper.y of the length and moves it
// taper.z metres along z: raked windscreens, sloping hoods, tipper sides.
// Then the part is turned by `rotation` (Euler degrees, as transforms are)
// and placed at `position`, both in the body object's space.
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/registry.h"

namespace ym {

struct Mesh;

struct BodyPart {
    std::string shape = "box";
    std::string color = "#FFFFFF";  // sRGB
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};
    Vec3 size{1.0f};
    float bevel = 0.0f;
    Vec3 taper{1.0f, 1.0f, 0.0f};
    bool lamp = false;  // drawn with the renderer's second material

    bool operator==(const BodyPart&) const = default;
};

class VehicleBody : public Component {
public:
    YM_COMPONENT(VehicleBody)

    std::vector<BodyPart> parts;

    void Awake() override;

    // The merged mesh of `parts`: sub-mesh 0 the painted parts (vertex
    // colours, linear), sub-mesh 1 the lamps. Bodies with the same parts
    // share one mesh while any of them lives.
    static std::shared_ptr<const Mesh> Build(const std::vector<BodyPart>& parts);
    // A part's check: a known shape, a colour, sizes above 0, a bevel that fits.
    static bool CheckPart(const BodyPart& part, std::string& error);
};

}  // namespace ym
