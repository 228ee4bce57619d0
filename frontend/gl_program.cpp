#include "frontend/gl_program.hpp"

#include <epoxy/gl.h>

namespace hw::frontend {

namespace {

hw::Expected<GLuint, std::string> compile(GLenum kind, std::string_view name, std::string_view src) {
  GLuint s = glCreateShader(kind);
  const char* text = src.data();
  auto len = static_cast<GLint>(src.size());
  glShaderSource(s, 1, &text, &len);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  glDeleteShader(s);
  return hw::Unexpected(std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log);
}

}  // namespace

hw::Expected<GlProgram, std::string> GlProgram::build(std::string_view name, std::string_view vertex,
                                                      std::string_view fragment) {
  auto vs = compile(GL_VERTEX_SHADER, name, vertex);
  if (!vs) return hw::Unexpected(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, name, fragment);
  if (!fs) {
    glDeleteShader(*vs);
    return hw::Unexpected(fs.error());
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, *vs);
  glAttachShader(p, *fs);
  glLinkProgram(p);
  // GL keeps an attached shader alive until its program goes, so the names can be given up here
  // whether or not linking worked.
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    return hw::Unexpected(std::string(name) + " program: " + log);
  }
  GlProgram out;
  out.id_ = p;
  return out;
}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
  if (this != &o) {
    // The move constructor also lands here with id_ still 0 and then has nothing to delete.
    if (id_) glDeleteProgram(id_);
    id_ = o.id_;
    uniforms_ = std::move(o.uniforms_);
    // Without this the moved-from object's destructor would delete the program just taken over.
    o.id_ = 0;
  }
  return *this;
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

// A location of -1 is cached too, so a missing name costs one driver query. GL ignores values set
// at -1.
int GlProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  int loc = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace hw::frontend
