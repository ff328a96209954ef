// Figures for the math library's hot paths: matrix products and frustum
// culling of a scene-sized set of spheres, one at a time and four per test.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/math/frustum.h"
#include "engine/math/random.h"
#include "engine/math/transform.h"

using namespace Arvenne::Math;

namespace {

float RandomUnit() { return float(gen_rand32() >> 8) * (1.0f / 16777216.0f); }

// A random rigid transform: repeated products stay bounded, so the figures
// never drift into denormal or infinite arithmetic.
Matrix44 RandomMatrix() {
  Matrix44 m;
  MatrixRotationXYZ(&m, RandomUnit() * 6.0f, RandomUnit() * 6.0f, RandomUnit() * 6.0f);
  m.SetTranslation(Vector3(RandomUnit(), RandomUnit(), RandomUnit()) * 0.001f);
  return m;
}

Frustum CameraFrustum() {
  Matrix44 view, viewInv, proj;
  MatrixLookAtRH(&view, Vector3(0, 2, 0), Vector3(0, 2, -10), Vector3(0, 1, 0));
  view.Inverse(viewInv);
  MatrixPerspectiveFovRH(&proj, 1.2f, 0.1f, 500.0f, 16.0f / 9.0f);
  Frustum f;
  f.BuildFromViewProj(proj * viewInv, Vector3(-1, -1, 1), Vector3(1, 1, 0));
  return f;
}

// Spheres scattered around the camera, about a sixth of them in view.
struct SphereSet {
  std::vector<float> x, y, z, r;
  std::vector<Sphere> spheres;
  explicit SphereSet(int n) : x(n), y(n), z(n), r(n), spheres(n) {
    init_gen_rand(2024);
    for (int i = 0; i < n; ++i) {
      spheres[i] = Sphere(Vector3(RandomUnit() * 800 - 400, RandomUnit() * 40 - 20, RandomUnit() * 800 - 400),
                          RandomUnit() * 4 + 0.5f);
      x[i] = spheres[i].center.x;
      y[i] = spheres[i].center.y;
      z[i] = spheres[i].center.z;
      r[i] = spheres[i].radius;
    }
  }
};

void BM_Matrix44Multiply(benchmark::State& state) {
  init_gen_rand(1);
  Matrix44 a = RandomMatrix();
  const Matrix44 b = RandomMatrix();
  for (auto _ : state) {
    a = a * b;
    benchmark::DoNotOptimize(a);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix44Multiply);

void BM_Matrix34Multiply(benchmark::State& state) {
  init_gen_rand(2);
  Matrix34 a(RandomMatrix());
  const Matrix34 b(RandomMatrix());
  for (auto _ : state) {
    Matrix34Multiply(&a, &a, &b);
    benchmark::DoNotOptimize(a);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix34Multiply);

void BM_QuaternionSlerp(benchmark::State& state) {
  const Quaternion q0 = QuaternionFromEuler(Vector3(0.1f, 0.2f, 0.3f));
  const Quaternion q1 = QuaternionFromEuler(Vector3(1.1f, -0.7f, 2.3f));
  float t = 0.0f;
  Quaternion out;
  for (auto _ : state) {
    QuaternionSlerp(&out, &q0, &q1, t);
    t = t > 1.0f ? 0.0f : t + 0.001f;
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuaternionSlerp);

void BM_FrustumCullSpheres(benchmark::State& state) {
  const SphereSet set(int(state.range(0)));
  const Frustum f = CameraFrustum();
  int visible = 0;
  for (auto _ : state) {
    visible = 0;
    for (const Sphere& s : set.spheres) visible += f.IsCulled(s) == 0;
    benchmark::DoNotOptimize(visible);
  }
  state.counters["visible"] = visible;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrustumCullSpheres)->Arg(10000);

void BM_FrustumCullSpheres4A(benchmark::State& state) {
  const SphereSet set(int(state.range(0)));
  const Frustum f = CameraFrustum();
  const int n = int(state.range(0));
  int visible = 0;
  for (auto _ : state) {
    visible = 0;
    for (int i = 0; i < n; i += 4) {
      const __m128i culled = f.IsCulled4A(_mm_loadu_ps(&set.x[i]), _mm_loadu_ps(&set.y[i]),
                                          _mm_loadu_ps(&set.z[i]), _mm_loadu_ps(&set.r[i]));
      visible += 4 - __builtin_popcount(_mm_movemask_ps(_mm_castsi128_ps(culled)));
    }
    benchmark::DoNotOptimize(visible);
  }
  state.counters["visible"] = visible;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrustumCullSpheres4A)->Arg(10000);

void BM_FrustumCullOrientedBoxes(benchmark::State& state) {
  const SphereSet set(int(state.range(0)));
  const Frustum f = CameraFrustum();
  std::vector<OrientedBox> boxes(set.spheres.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    Matrix44 r;
    MatrixRotationY(&r, float(i) * 0.1f);
    boxes[i].SetAxis(r);
    boxes[i].center = set.spheres[i].center;
    boxes[i].extents = Vector3(set.spheres[i].radius, 1.0f, 2.0f);
  }
  int visible = 0;
  for (auto _ : state) {
    visible = 0;
    for (const OrientedBox& b : boxes) visible += f.IsCulled(b) == 0;
    benchmark::DoNotOptimize(visible);
  }
  state.counters["visible"] = visible;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrustumCullOrientedBoxes)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
