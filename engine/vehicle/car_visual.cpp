/*
 * Puts an assembled car on a Direct3D 9 device and draws it with the fixed-function pipeline. The
 * constructor uploads textures, makes the meshes and checks them against the instances; draw lets
 * planCarDraw choose the parts and groups of a pass and turns that plan into render states and
 * draw calls. Instances, plan and neon refer to models by index, so meshes_ must keep the order of
 * the assembly's models. draw does not save the states it finds, it sets the ones it needs and
 * leaves fixed values behind.
 */
#include "engine/vehicle/car_visual.h"

#include "common/log.h"
#include "engine/render/d3d9_device.h"
#include "engine/vehicle/car_draw_plan.h"

#include <cstring>
#include <stdexcept>

namespace velk {
CarMesh CarMesh::create(IDirect3DDevice9* device, const Model& model) {
    // Checked before the mesh is made, so a model of another layout fails at load and not while
    // drawing.
    if (model.vertexSize != 36) throw std::runtime_error(model.name + ": kein Auto-Vertexformat (36 Byte)");
    CarMesh mesh;
    mesh.mesh_ = Mesh::create(device, model);
    return mesh;
}

CarVisual::CarVisual(IDirect3DDevice9* device, TextureStore& store, const CarAssembly& car)
    : store_(store), instances_(car.instances), restHeight_(car.restHeight) {
    for (const TextureImage* image : car.texturesToUpload()) store.add(*image);
    meshes_.reserve(car.models.size());
    for (const Model* model : car.models) meshes_.push_back(CarMesh::create(device, *model));
    // Looks and mesh groups are matched by position, so their counts must agree. at() also throws
    // here if an instance names a model that does not exist.
    for (const PartInstance& instance : instances_)
        if (meshes_.at(instance.model).mesh().groups().size() != instance.looks.size())
            throw std::logic_error("CarMesh::draw: je Gruppe genau ein SurfaceLook");
    // Stored now so that draw can place the wheels without the assembly when no live transforms
    // are given.
    for (int k = 0; k < 4; ++k) wheelsAtRest_[static_cast<std::size_t>(k)] = car.wheelRestTransform(k);
    if (car.neonModelIndex) {
        neon_ = *car.neonModelIndex;
        const NeonColour& c = car.neonColour;
        // The source order is red, green, blue, alpha, while the texture factor wants ARGB: {255,
        // 0, 128, 64} becomes 0x40FF0080.
        neonColour_ = std::uint32_t{c[3]} << 24 | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
    }
    logCarWarnings(car);
}

void CarVisual::draw(IDirect3DDevice9* device, const Mat4& world, CarDrawPass pass, const std::array<Mat4, 4>* wheels,
                     IDirect3DBaseTexture9* environment) const {
    CarDrawInput input;
    input.instances = &instances_;
    input.world = world;
    input.pass = pass;
    input.wheels = wheels ? *wheels : wheelsAtRest_;
    input.environment = environment != nullptr;
    input.neonModel = neon_;
    // Lets the plan ask which textures the store holds without knowing the store itself.
    input.hasTexture = [this](std::uint32_t hash) { return store_.contains(hash); };
    const CarDrawPlan plan = planCarDraw(input);

    // The world renderer leaves its shaders bound; cars use the fixed pipeline.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Blended surfaces are still tested against depth but do not write it, otherwise a pane drawn
    // first would hide one behind it.
    device->SetRenderState(D3DRS_ZWRITEENABLE, pass == CarDrawPass::opaque);
    // Takes effect only for groups that switch the alpha test on: texels with alpha of 128 or more
    // stay.
    device->SetRenderState(D3DRS_ALPHAREF, 128);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // At stage 0 the current colour is the lit vertex colour, which is multiplied by the texture.
    // Alpha comes from the texture alone, so lighting does not change the blending or the alpha
    // test.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    for (DWORD stage = 1; stage < 4; ++stage) device->SetTexture(stage, nullptr);
    // Ends the stage cascade after stage 0; parts that reflect the environment open stage 1 again
    // for themselves.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    for (const CarPartDraw& part : plan.parts) {
        const Mesh& mesh = meshes_.at(part.model).mesh();
        const std::vector<DrawGroup>& groups = mesh.groups();
        if (part.groups.empty()) continue;
        const D3DMATRIX matrix = toD3D(part.transform);
        // The body shows a quarter of the environment.
        if (part.environment) {
            device->SetTexture(1, environment);
            // The lookup direction is generated per vertex from the reflected view, with three
            // coordinates as a cube map needs, so the mesh has to supply none.
            device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
            device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
            // The alpha of the factor is the blend weight: 0x40 is 64 / 255, about a quarter
            // environment to three quarters of the lit texture. It is set for each such part
            // because the neon uses the same factor for its colour.
            device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40FFFFFF);
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
            device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
            // Passes the alpha of stage 0 through, so the reflection does not affect blending or
            // the alpha test.
            device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        }
        device->SetTransform(D3DTS_WORLD, &matrix);
        mesh.bind(device);
        for (const CarGroupDraw& group : part.groups) {
            // Set for every group, on or off, so that nothing carries over from the group before.
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, group.blended);
            if (group.blended) {
                device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            }
            device->SetRenderState(D3DRS_ALPHATESTENABLE, group.alphaTested);
            device->SetRenderState(D3DRS_CULLMODE, group.cull == CarCull::none        ? D3DCULL_NONE
                                                   : group.cull == CarCull::clockwise ? D3DCULL_CW
                                                                                      : D3DCULL_CCW);
            device->SetTexture(0, store_.find(group.texture));
            mesh.drawGroup(device, groups.at(group.group));
        }
        // The next part may not reflect anything, so stage 1 is closed again and returns to its
        // own texture coordinates.
        if (part.environment) {
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
            device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            device->SetTexture(1, nullptr);
        }
    }
    // The neon glows under the car in its colour, added onto the ground.
    if (plan.neonModel) {
        const D3DMATRIX matrix = toD3D(plan.neonTransform);
        const Mesh& mesh = meshes_.at(*plan.neonModel).mesh();
        device->SetTransform(D3DTS_WORLD, &matrix);
        mesh.bind(device);
        // The neon's colour is the same from every side, so lighting is off until the pass is
        // done.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        // Added to the picture, scaled by the colour's alpha: at alpha 64 about a quarter of the
        // neon colour is put on top, and the ground is never darkened.
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, neonColour_);
        // Colour and alpha both come from the texture factor, which is why no texture is set for
        // these groups.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        for (const DrawGroup& group : mesh.groups()) mesh.drawGroup(device, group);
        // Back to the stage 0 setup from above. The alpha operation is missing here because the
        // neon uses the same one.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // The blended pass switched depth writing off, and whatever is drawn next would otherwise
    // leave no depth.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// The opaque pass goes first so that glass mixes with finished colours and is hidden by nearer
// bodywork. Only that pass gets the environment, and both leave the wheels at rest.
void CarVisual::drawBoth(IDirect3DDevice9* device, const Mat4& world, IDirect3DBaseTexture9* environment) const {
    draw(device, world, CarDrawPass::opaque, nullptr, environment);
    draw(device, world, CarDrawPass::blended, nullptr, nullptr);
}

// The flip is applied after world and turns z into 2 * ground - z: with the ground at 1, a point
// at 3 lands at -1, and points on the ground stay put.
Mat4 mirroredInGround(const Mat4& world, float ground) {
    Mat4 flip;
    flip.at(2, 2) = -1;
    flip.at(3, 2) = 2 * ground;
    return world * flip;
}

}  // namespace velk
