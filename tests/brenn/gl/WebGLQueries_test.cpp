// The synchronous program queries of "WebGLContext" on a whole engine over a real GL
// view: they run on the render thread while the script waits, answer with GL's values,
// and build their program again only when one of its three texts changes; the info-log
// queries give the compiler's and the linker's words as WebGL 1's getShaderInfoLog and
// getProgramInfoLog do.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "brenn/JSWrapper/OmsaWrap/JSWebGLContext.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

class WebGLQueriesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startEngineWithGLView("config", 64, 48));
        eval("window.gl = new WebGLContext();"
             "window.vs = 'attribute vec2 a_pos; attribute float a_w;"
             " void main() { gl_Position = vec4(a_pos * a_w, 0.0, 1.0); }';"
             "window.fs = 'precision mediump float; uniform vec4 u_color;"
             " void main() { gl_FragColor = u_color; }';");
    }
    int builds() {
        return onScript<int>([] {
            JSValueRef value = nullptr;
            omsa::__JSRun::Run("window.gl", &value);
            JSObjectRef object = JSValueToObject(omsa::__TlsData::GetCurContext(), value, nullptr);
            return static_cast<omsa::JSWebGLContext*>(JSObjectGetPrivate(object))->getProgramBuildCount();
        });
    }
};

TEST_F(WebGLQueriesTest, AnswersFromTheRenderThreadAndKeepsTheProgramWhileTheTextsStay) {
    // GL_ACTIVE_ATTRIBUTES, GL_LINK_STATUS
    EXPECT_EQ(eval("gl.getProgramParameterEx(vs, fs, '', 0x8B89) + ',' + gl.getProgramParameterEx(vs, fs, '', 0x8B82)"),
              "2,1");
    EXPECT_EQ(eval("var u = gl.getActiveUniformEx(vs, fs, '', 0);"
                   "(u instanceof JSShaderActiveInfo) + ',' + u.name + ',' + u.type + ',' + u.size"),
              "true,u_color,35666,1");  // FLOAT_VEC4
    EXPECT_EQ(eval("var names = []; for (var i = 0; i < 2; ++i) names.push(gl.getActiveAttribEx(vs, fs, '', i).name);"
                   "names.sort().join(',')"),
              "a_pos,a_w");
    EXPECT_EQ(builds(), 1) << "the same three texts compile once";
    EXPECT_EQ(eval("var threw = 0; try { u.name = 'x'; } catch (e) { ++threw; } try { u.size = 3; } catch (e) { ++threw; }"
                   "threw + ',' + u.name + ',' + u.size"),
              "2,u_color,1")
        << "read-only";

    // Another define text builds a new program.
    EXPECT_EQ(eval("gl.getProgramParameterEx(vs, fs, '#define TWO\\n', 0x8B82)"), "1");
    EXPECT_EQ(builds(), 2);
    EXPECT_EQ(eval("gl.getProgramParameterEx(vs, fs, '#define TWO\\n', 0x8B89)"), "2");
    EXPECT_EQ(builds(), 2);
}

TEST_F(WebGLQueriesTest, AnIndexBeyondTheProgramLeavesTheRecordAsItWas) {
    EXPECT_EQ(eval("var u = gl.getActiveUniformEx(vs, fs, '', 5); u.name + ',' + u.type + ',' + u.size"), ",0,0")
        << "the zeroed record of the first query";
    EXPECT_EQ(eval("gl.getActiveUniformEx(vs, fs, '', 0).name"), "u_color");
    EXPECT_EQ(eval("var u = gl.getActiveUniformEx(vs, fs, '', 5); u.name + ',' + u.type"), "u_color,35666")
        << "what GL left in the record";
}

// A shader that compiles has an empty log; one that does not has the compiler's reason;
// a program whose stages do not match has the linker's, and answers LINK_STATUS false
// after a program that linked answered true.
TEST_F(WebGLQueriesTest, InfoLogsGiveTheCompilersAndTheLinkersWords) {
    eval(
        "window.broken = 'precision mediump float; void main() { gl_FragColor = vec4(1.0) }';"
        "window.unmatched = 'precision mediump float; varying vec2 v_uv;"
        " void main() { gl_FragColor = vec4(v_uv, 0.0, 1.0); }';");
    const struct Case {
        const char* name;
        std::string query;
        bool error;  // the log holds an error; else it is empty
    } cases[] = {
        {"a vertex shader that compiles", "gl.getShaderInfoLogEx(0x8B31, vs)", false},
        {"a fragment shader that compiles", "gl.getShaderInfoLogEx(0x8B30, fs)", false},
        {"a fragment shader that does not", "gl.getShaderInfoLogEx(0x8B30, broken)", true},
        {"a vertex shader that names what it never declared",
         "gl.getShaderInfoLogEx(0x8B31, 'void main() { gl_Position = nowhere; }')", true},
        {"a program that links", "gl.getProgramInfoLogEx(vs, fs, '')", false},
        {"a program whose stages do not match", "gl.getProgramInfoLogEx(vs, unmatched, '')", true},
        {"a program of a shader that does not compile", "gl.getProgramInfoLogEx(vs, broken, '')", true},
        {"the same program again", "gl.getProgramInfoLogEx(vs, unmatched, '')", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eval("typeof " + c.query), "string");
        const std::string log = eval(c.query);
        if (c.error) {
            EXPECT_NE(log.find("error"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
    // GL_LINK_STATUS
    EXPECT_EQ(eval("gl.getProgramParameterEx(vs, fs, '', 0x8B82)"), "1");
    EXPECT_EQ(eval("gl.getProgramParameterEx(vs, unmatched, '', 0x8B82)"), "0");
    EXPECT_EQ(eval("gl.getActiveUniformEx(vs, unmatched, '', 0).name"), "");
}

TEST_F(WebGLQueriesTest, AShaderLogOfNoShaderTypeIsEmptyAndSaid) {
    omsa_test::LogCapture log;
    EXPECT_EQ(eval("gl.getShaderInfoLogEx(1, vs)"), "");
    EXPECT_TRUE(log.contains("WebGLContext.getShaderInfoLogEx: 1 is no shader type (35633 vertex, 35632 fragment)"))
        << log.text();
}

}  // namespace OMSA_UNITY_ID
