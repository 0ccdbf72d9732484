#include "PlugSvgReader.h"

#include "ClassicRefuse.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <svgpp/policy/xml/libxml2.hpp>
#include <svgpp/svgpp.hpp>

#include <boost/mpl/set.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{

namespace tag = svgpp::tag;

// A curve becomes this many straight edges: a quarter circle then strays
// from its arc by less than half a percent of the radius.
constexpr int CurveEdges = 8;

// Paths arrive in absolute coordinates as moves, lines, cubic curves (the
// quadratic ones raised) and arcs; the arcs are cut here, where a degenerate
// one becomes a straight edge.
struct SDrawingPathPolicy
{
    static const bool absolute_coordinates_only = true;
    static const bool no_ortho_line_to = true;
    static const bool no_quadratic_bezier_shorthand = true;
    static const bool no_cubic_bezier_shorthand = true;
    static const bool quadratic_bezier_as_cubic = true;
    static const bool arc_as_cubic_bezier = false;
};

// An affine map of the plane, as SVG writes it: (x, y) goes to
// (a x + c y + e, b x + d y + f).
struct SAffine
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // This map after other: other first, then this.
    SAffine After(const SAffine& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
    }
};

enum class EFill
{
    Color,
    None,
    CurrentColor,
};

// What an element hands down to its children, and its own map to the
// drawing's units.
struct SStyle
{
    SAffine ToDrawing;
    EFill Fill = EFill::Color;
    u32 FillColor = 0x000000; // black, 0xRRGGBB
    u32 CurrentColor = 0x000000;
    double FillOpacity = 1;
    double Opacity = 1; // the element's own times its groups'
    u32 EvenOdd = 0;
};

struct SRawPoint
{
    double x, y;
};

// The SVG++ context: the style of each open element, the outlines of the
// shape being read, and the drawing they end in.
class CSvgContext
{
public:
    explicit CSvgContext(SPlugSvgDrawing& out) : Out(out) { Styles.emplace_back(); }

    bool Failed() const { return !Why.empty(); }
    const std::string& Failure() const { return Why; }

    void on_enter_element(tag::element::any)
    {
        Styles.push_back(Styles.back());
        Outlines.clear();
        Points.clear();
    }

    void on_exit_element()
    {
        if (!Points.empty())
            EmitShape();
        Outlines.clear();
        Points.clear();
        if (Styles.size() > 1)
            Styles.pop_back();
    }

    // Path geometry, in the shape's own units; every shape arrives as a path.
    void path_move_to(double x, double y, tag::coordinate::absolute)
    {
        EndOutline();
        Start = {x, y};
        Add(Start);
    }
    void path_line_to(double x, double y, tag::coordinate::absolute)
    {
        ContinueOutline();
        Add({x, y});
    }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              tag::coordinate::absolute)
    {
        ContinueOutline();
        if (Points.empty())
            return;
        const SRawPoint p0 = Points.back();
        for (int k = 1; k <= CurveEdges; k++)
        {
            const double t = double(k) / CurveEdges, u = 1 - t;
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            Add({w0 * p0.x + w1 * x1 + w2 * x2 + w3 * x, w0 * p0.y + w1 * y1 + w2 * y2 + w3 * y});
        }
    }
    // An arc as the SVG rules define it from its end points: radii made
    // large enough to reach, the centre on the side the flags choose.
    // Anything that does not give a finite arc is a straight edge.
    void path_elliptical_arc_to(double rx, double ry, double rotation, bool largeArc, bool sweep, double x, double y,
                                tag::coordinate::absolute)
    {
        ContinueOutline();
        if (Points.empty())
            return;
        const SRawPoint from = Points.back();
        if (from.x == x && from.y == y)
            return;
        std::vector<SRawPoint> run;
        if (ArcPoints(from, std::fabs(rx), std::fabs(ry), rotation, largeArc, sweep, {x, y}, run))
            for (const SRawPoint& p : run)
                Add(p);
        Add({x, y});
    }
    void path_close_subpath() { EndOutline(); }
    void path_exit() { EndOutline(); }

    void transform_matrix(const boost::array<double, 6>& m)
    {
        SStyle& style = Styles.back();
        const SStyle& parent = Styles.size() > 1 ? Styles[Styles.size() - 2] : Styles.front();
        const SAffine own = {m[0], m[1], m[2], m[3], m[4], m[5]};
        style.ToDrawing = Styles.size() > 1 ? parent.ToDrawing.After(own) : own;
    }

    void set(tag::attribute::fill, tag::value::none) { Styles.back().Fill = EFill::None; }
    void set(tag::attribute::fill, tag::value::currentColor) { Styles.back().Fill = EFill::CurrentColor; }
    void set(tag::attribute::fill, int color, tag::skip_icc_color = tag::skip_icc_color()) { FillWith(color); }
    // A paint server (gradient, pattern) is not drawn: its fallback colour
    // stands for it, and without one the shape is not filled.
    template <class Iri>
    void set(tag::attribute::fill, tag::iri_fragment, const Iri&)
    {
        Styles.back().Fill = EFill::None;
    }
    template <class Iri>
    void set(tag::attribute::fill, const Iri&)
    {
        Styles.back().Fill = EFill::None;
    }
    template <class Iri>
    void set(tag::attribute::fill, tag::iri_fragment, const Iri&, tag::value::none)
    {
        Styles.back().Fill = EFill::None;
    }
    template <class Iri>
    void set(tag::attribute::fill, const Iri&, tag::value::none)
    {
        Styles.back().Fill = EFill::None;
    }
    template <class Iri>
    void set(tag::attribute::fill, tag::iri_fragment, const Iri&, tag::value::currentColor)
    {
        Styles.back().Fill = EFill::CurrentColor;
    }
    template <class Iri>
    void set(tag::attribute::fill, const Iri&, tag::value::currentColor)
    {
        Styles.back().Fill = EFill::CurrentColor;
    }
    template <class Iri>
    void set(tag::attribute::fill, tag::iri_fragment, const Iri&, int color,
             tag::skip_icc_color = tag::skip_icc_color())
    {
        FillWith(color);
    }
    template <class Iri>
    void set(tag::attribute::fill, const Iri&, int color, tag::skip_icc_color = tag::skip_icc_color())
    {
        FillWith(color);
    }
    void set(tag::attribute::fill_rule, tag::value::nonzero) { Styles.back().EvenOdd = 0; }
    void set(tag::attribute::fill_rule, tag::value::evenodd) { Styles.back().EvenOdd = 1; }
    void set(tag::attribute::fill_opacity, double value) { Styles.back().FillOpacity = Unit(value); }
    void set(tag::attribute::opacity, double value) { Styles.back().Opacity *= Unit(value); }
    void set(tag::attribute::color, int color) { Styles.back().CurrentColor = u32(color) & 0xFFFFFFu; }
    // An inherited value is what the element already has from its parent.
    template <class AttributeTag>
    void set(AttributeTag, tag::value::inherit)
    {
    }

    // The frame: the root element's alone (a nested drawing is a group here).
    void set(tag::attribute::viewBox, double x, double y, double w, double h)
    {
        if (Styles.size() == 1)
            ViewBox = {x, y, w, h};
    }
    void set(tag::attribute::width, double value)
    {
        if (Styles.size() == 1)
            Width = value;
    }
    void set(tag::attribute::height, double value)
    {
        if (Styles.size() == 1)
            Height = value;
    }

    void Finish()
    {
        auto positive = [](double v) { return std::isfinite(v) && v > 0 && v < 3.4e38; };
        auto finite = [](double v) { return std::isfinite(v) && std::fabs(v) < 3.4e38; };
        if (positive(ViewBox[2]) && positive(ViewBox[3]) && finite(ViewBox[0]) && finite(ViewBox[1]))
            SetFrame(ViewBox[0], ViewBox[1], ViewBox[2], ViewBox[3]);
        else if (positive(Width) && positive(Height))
            SetFrame(0, 0, Width, Height);
    }

private:
    // The points of the arc after from and before to, or false for none.
    static bool ArcPoints(const SRawPoint& from, double rx, double ry, double rotationDegrees, bool largeArc,
                          bool sweep, const SRawPoint& to, std::vector<SRawPoint>& out)
    {
        constexpr double Pi = 3.14159265358979323846;
        if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotationDegrees))
            return false;
        const double phi = std::fmod(rotationDegrees, 360.0) * Pi / 180.0, cp = std::cos(phi), sp = std::sin(phi);
        const double hx = (from.x - to.x) / 2, hy = (from.y - to.y) / 2;
        const double x1 = cp * hx + sp * hy, y1 = -sp * hx + cp * hy;
        const double reach = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        if (reach > 1)
        {
            rx *= std::sqrt(reach);
            ry *= std::sqrt(reach);
        }
        const double rx2 = rx * rx, ry2 = ry * ry, below = rx2 * y1 * y1 + ry2 * x1 * x1;
        if (!(below > 0))
            return false;
        const double root = std::sqrt(std::max(0.0, (rx2 * ry2 - below) / below)) * (largeArc != sweep ? 1 : -1);
        const double cx1 = root * rx * y1 / ry, cy1 = -root * ry * x1 / rx;
        const double cx = cp * cx1 - sp * cy1 + (from.x + to.x) / 2, cy = sp * cx1 + cp * cy1 + (from.y + to.y) / 2;
        const double start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
        double turn = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - start;
        if (!sweep && turn > 0)
            turn -= 2 * Pi;
        else if (sweep && turn < 0)
            turn += 2 * Pi;
        if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(turn))
            return false;
        // As many edges a quarter turn as a curve has.
        const int edges = std::clamp(int(std::ceil(std::fabs(turn) / (Pi / 2) * CurveEdges)), 1, 4 * CurveEdges);
        for (int k = 1; k < edges; k++)
        {
            const double a = start + turn * k / edges, ca = std::cos(a), sa = std::sin(a);
            out.push_back({cx + rx * cp * ca - ry * sp * sa, cy + rx * sp * ca + ry * cp * sa});
        }
        return true;
    }

    static double Unit(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0; }

    void FillWith(int color)
    {
        Styles.back().Fill = EFill::Color;
        Styles.back().FillColor = u32(color) & 0xFFFFFFu;
    }

    void SetFrame(double x, double y, double w, double h)
    {
        Out.HasFrame = 1;
        Out.FrameMin = {f32(x), f32(y)};
        Out.FrameSize = {f32(w), f32(h)};
    }

    void Add(const SRawPoint& p)
    {
        if (Points.size() + Out.Points.Count >= PlugSvg_MaxPoints)
        {
            Why = "drawing too large (more than 65536 points)";
            return;
        }
        Points.push_back(p);
    }

    // A line or curve with no outline open (right after a close) starts a
    // new one where the last began.
    void ContinueOutline()
    {
        if (Points.size() == OutlineStart())
            Add(Start);
    }

    size_t OutlineStart() const { return Outlines.empty() ? 0 : Outlines.back(); }

    void EndOutline()
    {
        // Fewer than three points enclose nothing.
        if (Points.size() - OutlineStart() >= 3)
            Outlines.push_back(Points.size());
        else
            Points.resize(OutlineStart());
    }

    void EmitShape()
    {
        EndOutline();
        const SStyle& style = Styles.back();
        if (Outlines.empty() || style.Fill == EFill::None || Failed())
            return;
        const SAffine& m = style.ToDrawing;
        const u32 firstPoint = Out.Points.Count;
        if (!Out.Points.Reserve(firstPoint + u32(Points.size())))
        {
            Why = "out of memory";
            return;
        }
        for (const SRawPoint& p : Points)
        {
            const double x = m.a * p.x + m.c * p.y + m.e, y = m.b * p.x + m.d * p.y + m.f;
            // A shape with a point past the range of the drawing's numbers is
            // left out whole.
            if (!(std::fabs(x) < 3.4e38 && std::fabs(y) < 3.4e38))
            {
                Out.Points.Count = firstPoint;
                return;
            }
            Out.Points.Add({f32(x), f32(y)});
        }
        const u32 firstOutline = Out.OutlineEnds.Count;
        for (size_t end : Outlines)
            Out.OutlineEnds.Add(firstPoint + u32(end));
        const u32 rgb = style.Fill == EFill::CurrentColor ? style.CurrentColor : style.FillColor;
        const GmVec4 color = {f32((rgb >> 16) & 0xFF) / 255.0f, f32((rgb >> 8) & 0xFF) / 255.0f,
                              f32(rgb & 0xFF) / 255.0f, f32(style.FillOpacity * style.Opacity)};
        Out.Shapes.Add({firstOutline, u32(Outlines.size()), color, style.EvenOdd});
    }

    SPlugSvgDrawing& Out;
    std::vector<SStyle> Styles;
    std::vector<SRawPoint> Points;
    std::vector<size_t> Outlines; // one past each finished outline's last point
    SRawPoint Start = {0, 0};
    std::array<double, 4> ViewBox = {0, 0, 0, 0};
    double Width = 0, Height = 0;
    std::string Why;
};

// A drawing reads what it can: unknown elements and attributes are skipped,
// values that do not parse count as absent, and a shape missing a required
// attribute draws nothing.
struct SLenientErrors
{
    typedef CSvgContext context_type;

    template <class Element, class Name>
    static bool unknown_element(const CSvgContext&, const Element&, const Name&)
    {
        return true;
    }
    template <class Attribute, class Name>
    static bool unknown_attribute(const CSvgContext&, const Attribute&, const Name&,
                                  BOOST_SCOPED_ENUM(svgpp::detail::namespace_id), tag::source::attribute)
    {
        return true;
    }
    template <class Attribute, class Name>
    static bool unknown_attribute(const CSvgContext&, const Attribute&, const Name&, tag::source::css)
    {
        return true;
    }
    static bool unexpected_attribute(const CSvgContext&, svgpp::detail::attribute_id, tag::source::attribute)
    {
        return true;
    }
    template <class AttributeTag>
    static bool required_attribute_not_found(const CSvgContext&, AttributeTag)
    {
        return true;
    }
    template <class AttributeTag, class Value>
    static bool parse_failed(const CSvgContext&, AttributeTag, const Value&)
    {
        return true;
    }
    template <class Element>
    static bool unexpected_element(const CSvgContext&, const Element&)
    {
        return true;
    }
    template <class AttributeTag>
    static bool negative_value(const CSvgContext&, AttributeTag)
    {
        return true;
    }
};

typedef boost::mpl::set<tag::element::svg, tag::element::g, tag::element::path, tag::element::rect,
                        tag::element::circle, tag::element::ellipse, tag::element::line, tag::element::polyline,
                        tag::element::polygon>::type DrawnElements;

typedef boost::mpl::fold<
    boost::mpl::protect<boost::mpl::joint_view<
        svgpp::traits::shapes_attributes_by_element,
        boost::mpl::vector<tag::attribute::transform, tag::attribute::fill, tag::attribute::fill_rule,
                           tag::attribute::fill_opacity, tag::attribute::opacity, tag::attribute::color,
                           boost::mpl::pair<tag::element::svg, tag::attribute::viewBox>,
                           boost::mpl::pair<tag::element::svg, tag::attribute::width>,
                           boost::mpl::pair<tag::element::svg, tag::attribute::height>>>>,
    boost::mpl::set<>::type, boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type DrawnAttributes;

typedef svgpp::document_traversal<svgpp::processed_elements<DrawnElements>,
                                  svgpp::processed_attributes<DrawnAttributes>,
                                  svgpp::path_policy<SDrawingPathPolicy>,
                                  svgpp::error_policy<SLenientErrors>>
    DrawingTraversal;

bool IsSvgRoot(const xmlNode* root)
{
    static const char svgNamespace[] = "http://www.w3.org/2000/svg";
    return root && root->type == XML_ELEMENT_NODE && root->name && std::strcmp((const char*)root->name, "svg") == 0
        && root->ns && root->ns->href && std::strcmp((const char*)root->ns->href, svgNamespace) == 0;
}

// Reads no file and no network resource, and says nothing on the console.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

} // namespace

void SPlugSvgDrawing::Clear()
{
    HasFrame = 0;
    FrameMin = {0.0f, 0.0f};
    FrameSize = {0.0f, 0.0f};
    Points.Free();
    OutlineEnds.Free();
    Shapes.Free();
}

bool PlugSvg_Read(const u8* data, u32 size, SPlugSvgDrawing& out, std::string* why)
{
    out.Clear();
    if (!data || size == 0)
        return Classic_Refuse(why, "empty document");
    if (size > PlugSvg_MaxDocumentBytes)
        return Classic_Refuse(why, "document too large (more than 16 MiB)");
    static std::once_flag started;
    std::call_once(started, [] { xmlInitParser(); });
    xmlDoc* document = xmlReadMemory(reinterpret_cast<const char*>(data), int(size), nullptr, nullptr, ParseOptions);
    if (!document)
        return Classic_Refuse(why, "not a well-formed XML document");
    xmlNode* root = xmlDocGetRootElement(document);
    std::string failure;
    if (!IsSvgRoot(root))
        failure = "no SVG drawing (the root is not an svg element of the SVG namespace)";
    else
    {
        CSvgContext context(out);
        try
        {
            DrawingTraversal::load_document(root, context);
            context.Finish();
            failure = context.Failure();
        }
        catch (const std::exception& e)
        {
            failure = std::string("unreadable drawing: ") + e.what();
        }
    }
    xmlFreeDoc(document);
    if (failure.empty())
        return true;
    out.Clear();
    return Classic_Refuse(why, failure);
}
