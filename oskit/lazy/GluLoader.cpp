// GLU's tessellator, loaded when the first path needs it rather than with the program:
// a game that fills only rectangles and images never maps GLU nor the GL dispatch
// library it brings. Without the library no tessellator is made, and the path fill
// reports it as it reports any tessellator that cannot be made.
#include <GL/glu.h>

#include "oskit/LazyLibrary.h"

OSKIT_LAZY_LIBRARY(gluLibrary, "libGLU.so.1", "GLU")

extern "C" {

GLUtesselator* gluNewTess(void) { OSKIT_LAZY_CALL(gluLibrary(), gluNewTess, nullptr); }

void gluDeleteTess(GLUtesselator* tess) { OSKIT_LAZY_CALL_VOID(gluLibrary(), gluDeleteTess, tess); }

const GLubyte* gluErrorString(GLenum error) {
    OSKIT_LAZY_CALL(gluLibrary(), gluErrorString, reinterpret_cast<const GLubyte*>("GLU cannot be loaded"), error);
}

void gluTessCallback(GLUtesselator* tess, GLenum which, _GLUfuncptr callback) {
    OSKIT_LAZY_CALL_VOID(gluLibrary(), gluTessCallback, tess, which, callback);
}

void gluTessProperty(GLUtesselator* tess, GLenum which, GLdouble data) {
    OSKIT_LAZY_CALL_VOID(gluLibrary(), gluTessProperty, tess, which, data);
}

void gluTessBeginPolygon(GLUtesselator* tess, GLvoid* data) {
    OSKIT_LAZY_CALL_VOID(gluLibrary(), gluTessBeginPolygon, tess, data);
}

void gluTessBeginContour(GLUtesselator* tess) { OSKIT_LAZY_CALL_VOID(gluLibrary(), gluTessBeginContour, tess); }

void gluTessVertex(GLUtesselator* tess, GLdouble* location, GLvoid* data) {
    OSKIT_LAZY_CALL_VOID(gluLibrary(), gluTessVertex, tess, location, data);
}

void gluTessEndContour(GLUtesselator* tess) { OSKIT_LAZY_CALL_VOID(gluLibrary(), gluTessEndContour, tess); }

void gluTessEndPolygon(GLUtesselator* tess) { OSKIT_LAZY_CALL_VOID(gluLibrary(), gluTessEndPolygon, tess); }

}  // extern "C"
