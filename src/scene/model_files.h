#pragma once
// A helicopter model's files through the data pack (loose files as fall-back): model.cfg part keys
// and the OBJ with its MTL files. Re-entrant: the model loader thread uses them too.
#include <string>
#include <vector>

#include <tiny_obj_loader.h>

#include "scene/ModelPartConfig.h"

// "./model/<id>/".
std::string modelFolder(const std::string& id);
// Reads the part keys of ./model/<id>/model.cfg into config (keys after a "type heli" line; the first
// line without a key and a value ends the file). True when the file was read and names an obj file.
// An id that is not a plain content id (see isPlainId) reads nothing.
bool readModelPartConfig(const std::string& id, ModelPartConfig& config);
// Parses an OBJ file of the content, triangulated, with its MTL files looked up in materialFolder;
// false with "Cannot open file [path]\n" in error when the file cannot be read, else tinyobj's result.
bool loadObjFromPack(tinyobj::attrib_t* attrib, std::vector<tinyobj::shape_t>* shapes,
                     std::vector<tinyobj::material_t>* materials, std::string* warnings, std::string* error,
                     const std::string& path, const std::string& materialFolder = std::string());
