// Which textures and materials a car draws instead of its models' own, and
// how each mesh group ends up looking.
#include "engine/vehicle/car_assembly.h"

#include "vehicle/car_assembly_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velk {
namespace {

using test::carPart;
using test::CarWorld;
using test::h;
using test::instancesOf;
using test::triangleModel;

// Returns 0 when the name has no entry, so comparing with 0u checks that a texture is not
// remapped.
std::uint32_t remapOf(const CarAssembly& car, const std::string& name) {
    const auto found = car.textureRemap.find(h(name));
    return found == car.textureRemap.end() ? 0 : found->second;
}

// The skin name lists what was painted, in order: the paint, the wide body, the vinyl and the
// colour keys. The keys are the hash of RED from slot 42 and of the default paint from slot 44,
// with a 0 between them where no colour is chosen.
TEST(CarRemap, PaintedSkinIsNamedAfterPaintWideBodyVinylsAndColourKeys) {
    CarWorld world;
    world.parts.push_back(test::paintPart("RED", 200, 0, 0, 10));
    gamegen::CarPartEntry flames = carPart("FLAMES", "", 31, false, true);
    flames.attributes = {{h("TEXTURE_NAME"), 77}, {h("REMAP"), 1}};
    flames.textAttributes = {{h("TEXTURE"), "VINYL_FLAMES"}};
    world.parts.push_back(flames);
    world.parts.push_back(carPart("CAR_WIDE", "CAR", 6, false, true));
    world.geometry["CAR"].push_back(triangleModel("CAR_WIDE_A", {1}));
    CarOptions options;
    // The 77 for slot 31 is the TEXTURE_NAME attribute of FLAMES, not the hash of its name. The
    // other three entries use name hashes.
    options.visualParts = {{6, h("CAR_WIDE")}, {31, 77}, {42, h("RED")}, {44, h(kDefaultCarPaint)}};
    const CarAssembly car = world.build(options);
    const std::string skin = std::string("CAR_SKIN1_") + kDefaultCarPaint + "_WIDE_CAR_VINYL_FLAMES_" +
                             std::to_string(h("RED")) + "_0_" + std::to_string(h(kDefaultCarPaint));
    // The car's own skin and the global one both lead to the same composed texture, so models
    // using either name share the paint.
    EXPECT_EQ(remapOf(car, "CAR_SKIN1"), h(skin));
    EXPECT_EQ(remapOf(car, "GLOBAL_SKIN1"), h(skin));
    ASSERT_TRUE(car.skin.has_value());
    EXPECT_EQ(car.skin->name, skin);
    EXPECT_EQ(car.skin->nameHash, h(skin));
}

// The stock car has no vinyl, so its name ends after the paint, without colour keys.
TEST(CarRemap, EqualCarsShareOneSkinName) {
    CarWorld world;
    const CarAssembly a = world.build(), b = world.build();
    EXPECT_EQ(a.skin->nameHash, b.skin->nameHash);
    EXPECT_EQ(remapOf(a, "CAR_SKIN1"), h(std::string("CAR_SKIN1_") + kDefaultCarPaint));
}

TEST(CarRemap, CarWithoutPaintDrawsTheDummySkinAndTrafficSkinsByNumber) {
    CarWorld world;
    // Without the default paint in the database a paint entry that finds
    // nothing leaves the road car unpainted.
    world.parts.pop_back();
    // RED is added after the pop_back() above, which relies on the default paint being the last
    // part in the fixture. The other order would remove RED instead.
    world.parts.push_back(test::paintPart("RED", 200, 0, 0, 10));
    CarOptions options;
    options.paint = "RED";
    // The key 1 in slot 30 matches no paint. The unmatched entry wins over options.paint: RED is
    // in the database, yet parts.paint ends up null.
    options.visualParts = {{30, 1}};
    const CarAssembly road = world.build(options);
    EXPECT_EQ(road.parts.paint, nullptr);
    EXPECT_EQ(remapOf(road, "CAR_SKIN1"), h("DUMMY_SKIN1"));
    EXPECT_EQ(remapOf(road, "GLOBAL_SKIN1"), h("DUMMY_SKIN1"));
    EXPECT_EQ(road.materialRemap.at(h("CARSKIN")), h("DEFAULT"));
    EXPECT_FALSE(road.skin.has_value());

    CarOptions traffic;
    // Skin 1 is the texture the model already names, so just the global name is redirected. Skin 3
    // has to redirect TRAF_SKIN1 as well. Traffic gets neither the dummy skin nor an entry for the
    // CARSKIN material.
    traffic.trafficSkin = 1;
    const CarAssembly first = world.build(traffic, "TRAF");
    EXPECT_EQ(remapOf(first, "TRAF_SKIN1"), 0u);
    EXPECT_EQ(remapOf(first, "GLOBAL_SKIN1"), h("TRAF_SKIN1"));
    EXPECT_EQ(first.materialRemap.count(h("CARSKIN")), 0u);
    traffic.trafficSkin = 3;
    const CarAssembly third = world.build(traffic, "TRAF");
    EXPECT_EQ(remapOf(third, "TRAF_SKIN1"), h("TRAF_SKIN3"));
    EXPECT_EQ(remapOf(third, "GLOBAL_SKIN1"), h("TRAF_SKIN3"));
}

TEST(CarRemap, WindowsDriverAndLights) {
    CarWorld world;
    CarOptions options;
    const CarAssembly unlit = world.build(options);
    for (const char* window : {"WINDOW_FRONT", "WINDOW_REAR", "WINDOW_LEFT_FRONT", "WINDOW_LEFT_REAR",
                               "WINDOW_RIGHT_FRONT", "WINDOW_RIGHT_REAR"})
        EXPECT_EQ(remapOf(unlit, window), h("WINDOW")) << window;
    for (const char* window : {"WINDOW2_FRONT", "WINDOW2_RIGHT_REAR"}) EXPECT_EQ(remapOf(unlit, window), h("WINDOW2"));
    EXPECT_EQ(remapOf(unlit, "DRIVER"), h("DRIVER_MALE"));
    // Without light parts the bases are the car's defaults; headlights are always on.
    EXPECT_EQ(remapOf(unlit, "CAR_HEADLIGHT_LEFT"), h("CAR_HEADLIGHT_ON"));
    EXPECT_EQ(remapOf(unlit, "CAR_HEADLIGHT_GLASS_RIGHT"), h("CAR_HEADLIGHT_GLASS_ON"));
    EXPECT_EQ(remapOf(unlit, "CAR_BRAKELIGHT_RIGHT"), h("CAR_BRAKELIGHT_OFF"));
    EXPECT_EQ(remapOf(unlit, "CAR_BRAKELIGHT_GLASS_LEFT"), h("CAR_BRAKELIGHT_GLASS_OFF"));
    options.brakeLightsLit = true;
    const CarAssembly lit = world.build(options);
    EXPECT_EQ(remapOf(lit, "CAR_BRAKELIGHT_LEFT"), h("CAR_BRAKELIGHT_ON"));
    EXPECT_EQ(remapOf(lit, "CAR_BRAKELIGHT_GLASS_RIGHT"), h("CAR_BRAKELIGHT_GLASS_ON"));
    // The centre light stays off even when the brakes are lit. The flag switches the left and
    // right lights and their glass.
    EXPECT_EQ(remapOf(lit, "CAR_BRAKELIGHT_CENTRE"), h("CAR_BRAKELIGHT_OFF"));
    EXPECT_EQ(remapOf(lit, "CAR_BRAKELIGHT_GLASS_CENTRE"), h("CAR_BRAKELIGHT_GLASS_OFF"));
}

TEST(CarRemap, LightPartsNameTheirTextureBaseByHash) {
    CarWorld world;
    gamegen::CarPartEntry head = carPart("CAR_HEAD", "CAR", 13);
    // The part holds just the hash of XENON, not its text. The names expected below are whole
    // strings such as XENON_RIGHT and XENON_ON, so the build must carry the hash on over the
    // suffixes and match hashing the full name.
    head.attributes = {{h("TEXTURE_NAME"), h("XENON")}};
    world.parts.push_back(head);
    world.parts.push_back(carPart("CAR_TAIL", "CAR", 14));  // no attribute: the default base
    world.geometry["CAR"].push_back(triangleModel("CAR_HEAD_A", {h("XENON_LEFT")}));
    world.geometry["CAR"].push_back(triangleModel("CAR_TAIL_A", {h("CAR_BRAKELIGHT_LEFT")}));
    const CarAssembly car = world.build();
    EXPECT_EQ(remapOf(car, "XENON_RIGHT"), h("XENON_ON"));
    EXPECT_EQ(remapOf(car, "XENON_GLASS_LEFT"), h("XENON_GLASS_ON"));
    // The part's base replaces the default one, so the default headlight names must have no entry.
    EXPECT_EQ(remapOf(car, "CAR_HEADLIGHT_LEFT"), 0u);
    EXPECT_EQ(instancesOf(car, 13)[0]->looks[0].textureHash, h("XENON_ON"));
    EXPECT_EQ(instancesOf(car, 14)[0]->looks[0].textureHash, h("CAR_BRAKELIGHT_OFF"));
}

TEST(CarRemap, MaterialsFollowPaintAndTint) {
    CarWorld world;
    world.parts.push_back(test::paintPart("PLAIN", 1, 2, 3, 4));  // no material attribute
    gamegen::CarPartEntry tint = carPart("TINT", "", 115, true);  // nor here
    world.parts.push_back(tint);
    const CarAssembly stock = world.build();
    // Stock shows both sources: the default paint supplies METALLIC, while the windshield, with no
    // tint fitted, maps to itself. A paint without a material falls back to DEFAULT, and a tint
    // without one leaves the windshield as it was.
    EXPECT_EQ(stock.materialRemap.at(h("CARSKIN")), h("METALLIC"));
    EXPECT_EQ(stock.materialRemap.at(h("WINDSHIELD")), h("WINDSHIELD"));
    CarOptions options;
    options.paint = "PLAIN";
    options.visualParts = {{115, h("TINT")}};
    const CarAssembly plain = world.build(options);
    EXPECT_EQ(plain.materialRemap.at(h("CARSKIN")), h("DEFAULT"));
    EXPECT_EQ(plain.materialRemap.at(h("WINDSHIELD")), h("WINDSHIELD"));
}

TEST(CarRemap, LookTakesRemappedTextureItsAlphaFlagsAndTheRemappedMaterial) {
    CarWorld world;
    gamegen::TextureSpec window = test::solidTexture("WINDOW", 0x80203040);
    window.blend = true;
    gamegen::TextureSpec grille = test::solidTexture("GRILLE", 0xFF000000);
    grille.alphaTest = true;
    world.sharedTextures = {window, grille};
    // Replaces the body model of the fixture with four groups but two materials: a remapped skin,
    // a remapped window, a plain texture and the DEFAULTALPHA name that hides a group.
    world.geometry["CAR"][0] = triangleModel("CAR_BODY_A", {h("CAR_SKIN1"), h("WINDOW_FRONT"), h("GRILLE"), h("DEFAULTALPHA")},
                                             {h("CARSKIN"), h("NO_SUCH_MATERIAL")},
                                             {test::uprightMarker("REAR_LICENSE_PLATE", -2, 0, 0.4f)});
    world.geometry["CAR"][0].groups[3].materialSlot = 9;  // beyond the list: no material
    const CarAssembly car = world.build();
    const std::vector<SurfaceLook>& looks = instancesOf(car, 0)[0]->looks;
    ASSERT_EQ(looks.size(), 4u);
    EXPECT_EQ(looks[0].textureHash, car.skin->nameHash);
    EXPECT_EQ(looks[0].pass, CarDrawPass::opaque);
    EXPECT_EQ(looks[0].materialHash, h("METALLIC"));
    ASSERT_TRUE(looks[0].hasMaterial);
    EXPECT_FLOAT_EQ(looks[0].material.colourA[0], 0.5f);
    EXPECT_FLOAT_EQ(looks[0].material.colourA[1], 1.0f);
    // The blend flag comes from WINDOW, the texture after remapping. No texture called
    // WINDOW_FRONT exists here, so reading the flags before the remap would lose it.
    EXPECT_EQ(looks[1].textureHash, h("WINDOW"));
    EXPECT_TRUE(looks[1].blended);
    EXPECT_FALSE(looks[1].alphaTested);
    EXPECT_EQ(looks[1].pass, CarDrawPass::blended);
    // An unknown material keeps its hash, with hasMaterial false. A group whose slot has no
    // material gets hash 0 instead.
    EXPECT_EQ(looks[1].materialHash, h("NO_SUCH_MATERIAL"));
    EXPECT_FALSE(looks[1].hasMaterial);
    EXPECT_TRUE(looks[2].alphaTested);
    // Alpha test alone leaves a group in the opaque pass; it is blending that moves one to the
    // blended pass.
    EXPECT_EQ(looks[2].pass, CarDrawPass::opaque);
    EXPECT_EQ(looks[2].materialHash, 0u);
    EXPECT_TRUE(looks[3].hidden);
    EXPECT_FALSE(looks[0].hidden || looks[1].hidden || looks[2].hidden);
}

TEST(CarRemap, OwnFolderAlphaFlagsComeBeforeTheSharedOnes) {
    CarWorld world;
    gamegen::TextureSpec shared = test::solidTexture("CAR_SKIN1_TRIM", 0x80000000);
    shared.blend = true;
    world.sharedTextures = {shared};
    // The same name exists twice with different flags: blended in the shared set and opaque in the
    // car's own folder. The look must be unblended, which shows the own folder being asked first.
    world.textures["CAR"].push_back(test::solidTexture("CAR_SKIN1_TRIM", 0xFF000000));
    world.addCarPart("CAR_TRIM", 9, {h("CAR_SKIN1_TRIM")});
    const CarAssembly car = world.build();
    EXPECT_FALSE(instancesOf(car, 9)[0]->looks[0].blended);
}

TEST(CarRemap, GroupWhoseIndicesLeaveTheVerticesIsHidden) {
    CarWorld world;
    gamegen::ModelSpec model = triangleModel("CAR_TRIM_A", {1, 2});
    // Index 4 falls in the second group's triangle, indices 3 to 5, and 7 is past the last vertex,
    // 2. Only that group is hidden; the first one still draws.
    model.indices[4] = 7;  // only three vertices
    world.parts.push_back(carPart("CAR_TRIM", "CAR", 9));
    world.geometry["CAR"].push_back(model);
    const CarAssembly car = world.build();
    const std::vector<SurfaceLook>& looks = instancesOf(car, 9)[0]->looks;
    EXPECT_FALSE(looks[0].hidden);
    EXPECT_TRUE(looks[1].hidden);
}

// Decal areas: slots 19..25 are areas 0..6 and the wide-body slots 26..29
// areas 3..6; each area takes its shape from the carrier of slot 19 + area.
struct DecalWorld : CarWorld {
    DecalWorld() {
        // Each carrier has three groups, for decals 1, 2 and 8, so index 2 in the looks is decal
        // 8.
        const std::vector<std::uint32_t> dummies = {h("DUMMY_DECAL1"), h("DUMMY_DECAL2"), h("DUMMY_DECAL8")};
        for (std::uint8_t slot : {19, 20, 22, 26}) {
            gamegen::CarPartEntry carrier = carPart("CAR_CARRIER" + std::to_string(slot), "CAR", slot);
            // The wide-body carrier gets no shape of its own. A decal shown on it therefore proves
            // that the shape was read from slot 22.
            if (slot != 26) {
                carrier.attributes = {{h("SIZE"), 1}};
                carrier.textAttributes = {{h("SHAPE"), slot == 20 ? "WIDE" : "RECT"}};
            }
            parts.push_back(carrier);
            geometry["CAR"].push_back(triangleModel("CAR_CARRIER" + std::to_string(slot) + "_A", dummies));
        }
        // Area 0 shows its decals only when slot 8 is filled, so the fixture includes a hood.
        parts.push_back(carPart("CAR_HOOD", "CAR", 8));
        geometry["CAR"].push_back(triangleModel("CAR_HOOD_A", {1}));
        parts.push_back(carPart("CAR_WIDE", "CAR", 6, false, true));
        geometry["CAR"].push_back(triangleModel("CAR_WIDE_A", {1}));
        for (const char* name : {"LOGO", "FLAG"}) {
            gamegen::CarPartEntry decal = carPart(name, "", 58, false, true);
            // NAME holds the hash of the texture's base. The final texture adds an underscore and
            // the area's shape: LOGO on a RECT carrier becomes DECAL_LOGO_RECT.
            decal.attributes = {{h("NAME"), h(std::string("DECAL_") + name)}};
            parts.push_back(decal);
        }
        parts.push_back(carPart("NAMELESS", "", 58, false, true));
    }
};

std::vector<std::uint32_t> textures(const PartInstance& instance) {
    std::vector<std::uint32_t> out;
    for (const SurfaceLook& look : instance.looks) out.push_back(look.textureHash);
    return out;
}

TEST(CarRemap, DecalsReplaceTheDummyDecalsOfTheirArea) {
    DecalWorld world;
    CarOptions options;
    // Each area has eight decal slots starting at 59, so the slot is 59 + 8 * area + decal - 1.
    // Slot 66 is area 0 decal 8, slot 68 is 59 + 8 + 1 for area 1 decal 2, and slot 83 is 59 + 24
    // for area 3 decal 1.
    options.visualParts = {{59, h("LOGO")}, {66, h("FLAG")},  // area 0 decals 1 and 8
                           {68, h("LOGO")},                    // area 1 decal 2
                           {83, h("FLAG")},                    // area 3 decal 1
                           {60, h("NAMELESS")}};
    const CarAssembly car = world.build(options);
    // The NAMELESS entry in slot 60 is area 0 decal 2. With no NAME attribute it has no texture to
    // offer, so the dummy stays.
    EXPECT_EQ(textures(*instancesOf(car, 19)[0]),
              (std::vector<std::uint32_t>{h("DECAL_LOGO_RECT"), h("DUMMY_DECAL2"), h("DECAL_FLAG_RECT")}));
    EXPECT_EQ(textures(*instancesOf(car, 20)[0]),
              (std::vector<std::uint32_t>{h("DUMMY_DECAL1"), h("DECAL_LOGO_WIDE"), h("DUMMY_DECAL8")}));
    EXPECT_EQ(textures(*instancesOf(car, 22)[0])[0], h("DECAL_FLAG_RECT"));
    EXPECT_TRUE(instancesOf(car, 26).empty());
    // With a wide body slot 26 shows area 3, shaped by the carrier in slot 22,
    // which a wide body does not place.
    options.visualParts.push_back({6, h("CAR_WIDE")});
    const CarAssembly wide = world.build(options);
    EXPECT_TRUE(instancesOf(wide, 22).empty());
    EXPECT_EQ(textures(*instancesOf(wide, 26)[0]),
              (std::vector<std::uint32_t>{h("DECAL_FLAG_RECT"), h("DUMMY_DECAL2"), h("DUMMY_DECAL8")}));
}

TEST(CarRemap, HoodAreaNeedsAHoodAndAreasNeedShapedCarriers) {
    DecalWorld world;
    // Searches again on each call, because the erase() below invalidates iterators into the parts.
    // The name must exist: passing end() to erase() or dereferencing it is undefined.
    const auto named = [&](const std::string& name) {
        return std::find_if(world.parts.begin(), world.parts.end(), [&](const auto& p) { return p.name == name; });
    };
    world.parts.erase(named("CAR_HOOD"));
    // Only the shape changes; SIZE keeps its value of 1. ROUND is not a shape that decals are
    // matched to, so area 3 keeps its dummy although a decal is chosen for it.
    named("CAR_CARRIER22")->textAttributes = {{h("SHAPE"), "ROUND"}};
    CarOptions options;
    options.visualParts = {{59, h("LOGO")}, {83, h("LOGO")}};
    const CarAssembly car = world.build(options);
    EXPECT_EQ(car.parts.slots[8], nullptr);
    EXPECT_EQ(textures(*instancesOf(car, 19)[0])[0], h("DUMMY_DECAL1"));
    EXPECT_EQ(textures(*instancesOf(car, 22)[0])[0], h("DUMMY_DECAL1"));
}

TEST(CarRemap, TexturesToUploadAreTheOwnFolderAndTheSkin) {
    CarWorld world;
    world.textures["CAR"] = {test::solidTexture("CAR_A", 0xFF000000), test::solidTexture("CAR_B", 0xFF000000),
                             test::argbTexture("CAR_DOORLINE", 1, 1, {1, 2, 3, 4})};
    world.sharedTextures = {test::solidTexture("SHARED", 0xFF000000)};
    const CarAssembly car = world.build();
    std::vector<std::string> names;
    for (const TextureImage* image : car.texturesToUpload()) names.push_back(image->name);
    // The order counts here: the car's folder as listed, then the composed skin last.
    EXPECT_EQ(names, (std::vector<std::string>{"CAR_A", "CAR_B", "CAR_DOORLINE", car.skin->name}));
    const CarCatalog catalog = world.catalog();
    // The shared texture is left out of the car's upload list but can still be found through the
    // catalog.
    EXPECT_NE(catalog.findTexture(h("SHARED")), nullptr);
}

}  // namespace
}  // namespace velk
