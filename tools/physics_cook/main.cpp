// Cooks text geometry into the engine's cooked collision mesh bytes.
//
//   physics_cook [--convex] INPUT.TXT OUTPUT
//
// INPUT holds "v x y z" lines (points) and "f a b c" lines (triangles by
// 1-based point numbers, as in OBJ files). With faces the output is a
// triangle mesh; without faces, or with --convex, the hull of the points.
// The bytes are those the engine cooks at run time from the same points.
// OUTPUT is written to a temporary file renamed over it, so a failed run
// leaves the previous file as it was.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/physics/memory_stream.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_mesh.h"

using namespace Arvenne;
using namespace Arvenne::Physics;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: physics_cook [--convex] INPUT.TXT OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool convex = false;
  int first = 1;
  if (argc > first && std::strcmp(argv[first], "--convex") == 0) {
    convex = true;
    ++first;
  }
  if (argc - first != 2) return Usage();
  const std::string input = argv[first], output = argv[first + 1];

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "physics_cook: cannot read %s\n", input.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > 0xFFFFFFFFu) {
    std::fprintf(stderr, "physics_cook: %s is too large\n", input.c_str());
    return 1;
  }
  VertexArray points;
  TriangleArray triangles;
  if (ParseMeshText(text.data(), static_cast<uint32_t>(text.size()), points, triangles) != 0) {
    std::fprintf(stderr, "physics_cook: %s is not valid geometry\n", input.c_str());
    return 1;
  }

  MemoryOutputStream bytes;
  const int result =
      convex || triangles.empty()
          ? PhysicsFactory::CookConvexMesh(points.data(), static_cast<uint32_t>(points.size()), bytes)
          : PhysicsFactory::CookTriangleMesh(points.data(), static_cast<uint32_t>(points.size()),
                                             reinterpret_cast<const uint32_t*>(triangles.data()),
                                             static_cast<uint32_t>(triangles.size()), bytes);
  if (result != 0) {
    std::fprintf(stderr, "physics_cook: cannot cook %s\n", input.c_str());
    return 1;
  }

  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.getData()), static_cast<std::streamsize>(bytes.getSize()));
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      std::fprintf(stderr, "physics_cook: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "physics_cook: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
