#pragma once
// The content generators. Each writes one part of the loose content tree and nothing else; every
// output is a pure function of the sources, so two runs give the same bytes.
#include <string>

#include "mesh.h"

// model/<id>/: OBJ + MTL, textures, rotor_disk.png, view.png, sounds and model.cfg, from
// sourceDir/heli.params and sourceDir/model.cfg.in. Replaces outDir.
bool generateModel(const std::string& fontDir, const std::string& sourceDir, const std::string& outDir);
// skybox/<id>/ (procedural airfield) or skybox/<id>_pc/ (photo airfield) under skyboxRoot, from
// sourceDir/airfield.cfg and, for a photo airfield, sourceDir/sky.params.
bool generateAirfield(const std::string& fontDir, const std::string& sourceDir, const std::string& skyboxRoot);
// misc/ pictures, gimbal, sounds and model/blank.png under outRoot; the intro picture shows the
// model in contentDir/models/<introModel>.
bool generateMisc(const std::string& fontDir, const std::string& contentDir, const std::string& outRoot);

// Renders a helicopter model's preview from a source folder (used by the misc pictures).
bool renderHeliPicture(const std::string& fontDir, const std::string& sourceDir, int width, int height,
                       bool transparent, float zoom, struct Image& out);
