// Takes of the FBX layer: the lookups and the sampling of node transforms from
// the linear keys Assimp leaves of a take's curves.
#include "FbxLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace torvufbx
{

// Linear between keys, held at the first and last value outside them, and 0 without keys. With
// keys (0, 10) and (100, 20), time 25 gives a fraction of 0.25 and the value 12.5. The keys must
// be sorted by time.
double Curve::Evaluate(int64_t time) const
{
    if (Keys.empty())
        return 0;
    if (time <= Keys.front().Time)
        return Keys.front().Value;
    if (time >= Keys.back().Time)
        return Keys.back().Value;
    // Finds the first key later than time. The two returns above rule out both ends of the list,
    // so the key before it exists, and its time is strictly below the next one's, which keeps the
    // divisor above zero.
    const auto next = std::upper_bound(Keys.begin(), Keys.end(), time,
                                       [](int64_t t, const CurveKey& key) { return t < key.Time; });
    const CurveKey& a = *(next - 1);
    const CurveKey& b = *next;
    const double f = double(time - a.Time) / double(b.Time - a.Time);
    return a.Value + (b.Value - a.Value) * f;
}

// The first track of that name wins. The pointer goes into Tracks, so it lasts only until that
// list changes.
const NodeTrack* Take::FindTrack(const std::string& nodeName) const
{
    for (const NodeTrack& track : Tracks)
        if (track.NodeName == nodeName)
            return &track;
    return nullptr;
}

const Take* Scene::FindTake(const std::string& name) const
{
    for (const Take& take : Takes)
        if (take.Name == name)
            return &take;
    return nullptr;
}

namespace
{

struct Pose
{
    double Position[3] = {0, 0, 0};
    double Rotation[4] = {1, 0, 0, 0}; // w, x, y, z
    double Scale[3] = {1, 1, 1};
};

// The static local matrix split into translation, rotation and scale (the
// rows of the row-vector form are the scaled axes).
Pose Decompose(const Matrix& local)
{
    Pose pose;
    double axes[3][3];
    for (int r = 0; r < 3; r++)
    {
        pose.Position[r] = local.m[3][r];
        const double length = std::sqrt(local.m[r][0] * local.m[r][0] + local.m[r][1] * local.m[r][1] +
                                         local.m[r][2] * local.m[r][2]);
        pose.Scale[r] = length;
        // An axis of length zero has no direction to recover: the identity's axis takes its place
        // and avoids a division by zero.
        for (int c = 0; c < 3; c++)
            axes[r][c] = length > 0 ? local.m[r][c] / length : (r == c ? 1.0 : 0.0);
    }
    // axes[r][c] is the column-vector rotation's element (c, r).
    auto R = [&](int row, int col) { return axes[col][row]; };
    double* q = pose.Rotation;
    // Each branch divides by a component known to be large, so that s stays away from zero. A turn
    // of 90 degrees about z has trace 1, so s is 2.828 and both w and z become 0.707. A half turn
    // about x has trace -1 and takes the next branch, where s is 4 and x becomes 1.
    const double trace = R(0, 0) + R(1, 1) + R(2, 2);
    if (trace > 0)
    {
        const double s = std::sqrt(trace + 1.0) * 2;
        q[0] = 0.25 * s;
        q[1] = (R(2, 1) - R(1, 2)) / s;
        q[2] = (R(0, 2) - R(2, 0)) / s;
        q[3] = (R(1, 0) - R(0, 1)) / s;
    }
    else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2))
    {
        const double s = std::sqrt(1.0 + R(0, 0) - R(1, 1) - R(2, 2)) * 2;
        q[0] = (R(2, 1) - R(1, 2)) / s;
        q[1] = 0.25 * s;
        q[2] = (R(0, 1) + R(1, 0)) / s;
        q[3] = (R(0, 2) + R(2, 0)) / s;
    }
    else if (R(1, 1) > R(2, 2))
    {
        const double s = std::sqrt(1.0 + R(1, 1) - R(0, 0) - R(2, 2)) * 2;
        q[0] = (R(0, 2) - R(2, 0)) / s;
        q[1] = (R(0, 1) + R(1, 0)) / s;
        q[2] = 0.25 * s;
        q[3] = (R(1, 2) + R(2, 1)) / s;
    }
    else
    {
        const double s = std::sqrt(1.0 + R(2, 2) - R(0, 0) - R(1, 1)) * 2;
        q[0] = (R(1, 0) - R(0, 1)) / s;
        q[1] = (R(0, 2) + R(2, 0)) / s;
        q[2] = (R(1, 2) + R(2, 1)) / s;
        q[3] = 0.25 * s;
    }
    return pose;
}

// The reverse of Decompose: row i is column i of the rotation times the scale of axis i. The
// rotation must be a unit quaternion, as the formula does not normalize it.
Matrix Compose(const Pose& pose)
{
    const double w = pose.Rotation[0], x = pose.Rotation[1], y = pose.Rotation[2], z = pose.Rotation[3];
    const double R[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    Matrix out;
    for (int i = 0; i < 3; i++)
    {
        for (int j = 0; j < 3; j++)
            out.m[i][j] = R[j][i] * pose.Scale[i];
        out.m[3][i] = pose.Position[i];
    }
    return out;
}

// The bracketing keys of time and the fraction between them; false when the
// list is empty. Held before the first key and after the last.
template <class Key>
bool Bracket(const std::vector<Key>& keys, int64_t time, const Key*& a, const Key*& b, double& f)
{
    if (keys.empty())
        return false;
    // Stays 0 for a held end, where a and b are the same key.
    f = 0;
    if (time <= keys.front().Time)
        a = b = &keys.front();
    else if (time >= keys.back().Time)
        a = b = &keys.back();
    else
    {
        const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                           [](int64_t t, const Key& key) { return t < key.Time; });
        a = &*(next - 1);
        b = &*next;
        f = double(time - a->Time) / double(b->Time - a->Time);
    }
    return true;
}

// An empty key list leaves out as it was, so the static value the caller put there remains.
void SampleVector(const std::vector<VectorKey>& keys, int64_t time, double out[3])
{
    const VectorKey *a = nullptr, *b = nullptr;
    double f = 0;
    if (!Bracket(keys, time, a, b, f))
        return;
    for (int i = 0; i < 3; i++)
        out[i] = a->Value[i] + (b->Value[i] - a->Value[i]) * f;
}

void SampleRotation(const std::vector<QuatKey>& keys, int64_t time, double out[4])
{
    const QuatKey *a = nullptr, *b = nullptr;
    double f = 0;
    if (!Bracket(keys, time, a, b, f))
        return;
    // A copy, because the key itself must not change when the sign is flipped below.
    double to[4] = {b->Value[0], b->Value[1], b->Value[2], b->Value[3]};
    double dot = 0;
    for (int i = 0; i < 4; i++)
        dot += a->Value[i] * to[i];
    // The shortest arc: the two ends on one half of the sphere.
    if (dot < 0)
    {
        dot = -dot;
        for (double& v : to)
            v = -v;
    }
    // Plain linear weights serve for nearly equal rotations, where the sine of the angle would be
    // too close to zero to divide by. Otherwise the weights follow the arc: for a dot of 0 and a
    // fraction of 0.5 both are 0.707.
    double wa = 1 - f, wb = f;
    if (dot < 0.9995)
    {
        const double angle = std::acos(std::min(dot, 1.0));
        const double s = std::sin(angle);
        wa = std::sin((1 - f) * angle) / s;
        wb = std::sin(f * angle) / s;
    }
    // The linear weights cut across the arc and shorten the result, so it is brought back to unit
    // length for Compose.
    double length = 0;
    for (int i = 0; i < 4; i++)
    {
        out[i] = a->Value[i] * wa + to[i] * wb;
        length += out[i] * out[i];
    }
    length = std::sqrt(length);
    if (length > 0)
        for (int i = 0; i < 4; i++)
            out[i] /= length;
}

} // namespace

// Stores pointers into the take, which must outlive its use here with its tracks unchanged. The
// cached globals belong to the former take and are dropped. Of several tracks for one node name
// the first stays, as in FindTrack. Null leaves every node at its static transform.
void Evaluator::SetContext(const Take* take)
{
    Context = take;
    TrackByNode.clear();
    Globals.clear();
    if (take)
        for (const NodeTrack& track : take->Tracks)
            TrackByNode.emplace(track.NodeName, &track);
}

// A node without a track returns its matrix as stored, with no trip through Decompose. For the
// others the static pose is the starting value, so a track with only rotation keys keeps the
// static position and scale.
Matrix Evaluator::GetLocalTransform(const Node& node, int64_t time) const
{
    const auto found = TrackByNode.find(node.Name);
    if (found == TrackByNode.end())
        return node.Local;
    const NodeTrack& track = *found->second;
    Pose pose = Decompose(node.Local);
    SampleVector(track.Positions, time, pose.Position);
    SampleRotation(track.Rotations, time, pose.Rotation);
    SampleVector(track.Scales, time, pose.Scale);
    return Compose(pose);
}

Matrix Evaluator::GetGlobalTransform(const Node& node, int64_t time) const
{
    // The cache holds one time only; asking for another empties it.
    if (time != CachedTime)
    {
        Globals.clear();
        CachedTime = time;
    }
    // Up to the first ancestor already known, then down again composing.
    std::vector<const Node*> path;
    Matrix above;
    for (const Node* at = &node; at; at = at->Parent)
    {
        if (const auto known = Globals.find(at); known != Globals.end())
        {
            above = known->second;
            break;
        }
        path.push_back(at);
    }
    // The path runs from the node up to its highest uncached ancestor, so walking it backwards
    // handles parents first. Each result is cached, which lets siblings start from their shared
    // parent.
    for (size_t i = path.size(); i-- > 0;)
    {
        above = GetLocalTransform(*path[i], time).Then(above);
        Globals.emplace(path[i], above);
    }
    return above;
}

} // namespace torvufbx
