#pragma once
// The host's 3D model: every element with a body in 3D owns a range of bodies; a body is
// read component by component. Body indices are global and 1-based; the polygons, polygon
// edges, edges, vertices and vectors of a body are numbered 1-based within that body.
// When an element changes, its bodies are made anew under new indices, and reading an
// old index answers APIERR_DELETED.

#include <cstdint>

#include "ApiTypes.h"

enum API_3DTypeID : int32_t {
    API_Undef3DID = 0,
    API_BodyID = 1,
    API_PgonID = 2,  // a face
    API_PedgID = 3,  // a signed edge index of a face: negative runs the edge backwards, 0 starts a hole
    API_EdgeID = 4,
    API_VertID = 5,
    API_VectID = 6   // a face normal
};

struct API_ElemInfo3D {
    int32_t fbody;  // first body index
    int32_t lbody;  // last body index; lbody < fbody: no bodies
    int32_t filler[6];
};

struct API_Head3D {
    API_3DTypeID typeID;
    int32_t index;      // of the component: the body's own index, or its index within the body
    int32_t bodyIndex;  // the body of a polygon, polygon edge, edge, vertex or vector
    int32_t filler;
};

// Body coordinates map to model coordinates by the matrix, rows r00 r01 r02 tx /
// r10 r11 r12 ty / r20 r21 r22 tz.
struct API_Tranmat {
    double tmx[12];
};

struct API_BodyType {
    API_Head3D head;
    int32_t nPgon;
    int32_t nEdge;
    int32_t nVert;
    int32_t nVect;
    int32_t status;
    int32_t filler;
    API_Tranmat tranmat;
    API_Guid elemGuid;  // the element the body belongs to
};

// Polygon status bit: the face is not drawn (and readers pass it over).
constexpr int32_t APIPgon_Invisible = 0x0001;

struct API_PgonType {
    API_Head3D head;
    int32_t status;
    int32_t fpedg;  // first and last polygon edge of the face, its contours in order
    int32_t lpedg;
    int32_t ivect;  // the normal; negative: the vector reversed
};

struct API_PedgType {
    API_Head3D head;
    int32_t pedg;
    int32_t filler;
};

struct API_EdgeType {
    API_Head3D head;
    int32_t vert1;
    int32_t vert2;
};

struct API_VertType {
    API_Head3D head;
    double x;
    double y;
    double z;
};

struct API_VectType {
    API_Head3D head;
    double x;
    double y;
    double z;
};

// One component: set header.typeID, header.index and, for the parts of a body,
// header.bodyIndex; the host fills the rest.
union API_Component3D {
    uint8_t bytes[LargestOf<API_Head3D, API_BodyType, API_PgonType, API_PedgType, API_EdgeType,
                            API_VertType, API_VectType>()];
    API_Head3D header;
    API_BodyType body;
    API_PgonType pgon;
    API_PedgType pedg;
    API_EdgeType edge;
    API_VertType vert;
    API_VectType vect;
};
