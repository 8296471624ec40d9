#pragma once
// What the renderer learnt about one program, so that a draw only sets pointers and
// uniforms: which of its attributes come from which place in a vertex layout
// (JCShaderLink_Vertex), and which of its uniforms come from which place in which block
// of values, and which texture unit each sampler reads (JCShaderLink_Uniform).
#include <GLES2/gl2.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace omsa {

class JCShaderLink_Vertex {
public:
    struct AttribInfo {
        uint8_t m_bNormalized = 0;  // the layout's flag; draws always pass false
        GLint m_nLocation = 0;
        GLint m_nComponents = 0;
        GLenum m_nComponentType = GL_FLOAT;  // GL_FLOAT or GL_INT
        uint16_t m_nOffset = 0;
        uint8_t m_nStride = 0;
    };

    GLuint m_nProgram = 0;
    std::vector<AttribInfo> m_vAttribs;
    // Bit n set when attribute location n is used.
    uint32_t m_nLocationMask = 0;
};

class JCShaderLink_Uniform {
public:
    // glUniform1fv .. glUniform4fv, or one of the matrix setters below.
    using Setter = void (*)(GLint location, GLsizei count, const GLfloat* data);
    struct Binding {
        int32_t m_nTable = 0;  // which block of values the data comes from
        Setter m_pSetter = nullptr;
        GLint m_nLocation = 0;
        GLint m_nCount = 0;  // the array size GL reports
        uint16_t m_nDataOffset = 0;
    };
    // (location, texture unit)
    using Sampler = std::pair<GLint, GLint>;

    GLuint m_nProgram = 0;
    std::vector<Sampler> m_v2DSamplers;
    std::vector<Sampler> m_vCubeSamplers;
    std::vector<Binding> m_vBindings;
};

// The GL matrix setters with transpose false, in the form of the vector setters.
void omsa_glUniformMatrix2fv(GLint location, GLsizei count, const GLfloat* data);
void omsa_glUniformMatrix3fv(GLint location, GLsizei count, const GLfloat* data);
void omsa_glUniformMatrix4fv(GLint location, GLsizei count, const GLfloat* data);

}  // namespace omsa
