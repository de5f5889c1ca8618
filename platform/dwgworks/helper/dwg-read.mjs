// Reads DWG drawings with libredwg (WebAssembly) and writes their records to
// standard output, one JSON object per line:
//   header (with the reader's non-critical error bits), then layers, text
//   styles, blocks (each followed by its entities), the model-space entities
//   ("block": ""), and last "end" with the count.
// A drawing that cannot be read gives one "error" record instead.
//
// node dwg-read.mjs DRAWING.dwg reads one drawing; exit codes: 0 read, 1 the
// drawing cannot be read, 2 the reader cannot run (node too old, package
// missing), 3 bad arguments.
// node dwg-read.mjs --serve reads one request per line of standard input,
// {"drawing": PATH}, answers with the drawing's records and then
// {"rec":"done","code":C} (C as the exit code above), and ends with its input.
// The WebAssembly is compiled once; every drawing gets a fresh instance, as a
// failed conversion leaves its instance corrupt.

import { readFileSync } from 'node:fs';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const requiredNodeMajor = 20;
const usage = 'usage: node dwg-read.mjs DRAWING.dwg | --serve';

// libredwg error bits from DWG_ERR_CLASSESNOTFOUND (128) up are critical: the
// drawing data is not usable although a (mostly empty) drawing comes back. The
// bits below go to the header: the reader of the records judges them.
const criticalError = 128;
// First version whose old-style polylines list all their vertices.
const completeVertexVersion = 'AC1018';

// The package logs through the console: keep standard output for the records.
const toStderr = (...parts) => process.stderr.write(parts.join(' ') + '\n');
console.log = console.info = console.debug = console.warn = toStderr;

let pending = [];
let pendingBytes = 0;

async function flush() {
  if (pending.length === 0) return;
  const chunk = pending.join('');
  pending = [];
  pendingBytes = 0;
  if (!process.stdout.write(chunk)) await once(process.stdout, 'drain');
}

async function emit(record) {
  const line = JSON.stringify(record, (key, value) => (typeof value === 'bigint' ? value.toString() : value)) + '\n';
  pending.push(line);
  pendingBytes += line.length;
  if (pendingBytes > 1 << 20) await flush();
}

async function fail(message, code) {
  await emit({ rec: 'error', message });
  await flush();
  return code;
}

function rawValue(lib, tio, field) {
  const value = lib.dwg_dynapi_entity_value(tio, field);
  return value && value.success ? value.data : undefined;
}

function entityTio(lib, data, handle) {
  if (!handle) return undefined;
  const object = lib.dwg_resolve_handle_silent(data, BigInt('0x' + handle));
  return object ? lib.dwg_object_to_entity_tio(object) : undefined;
}

function objectTio(lib, data, handle) {
  if (!handle) return undefined;
  const object = lib.dwg_resolve_handle_silent(data, BigInt('0x' + handle));
  return object ? lib.dwg_object_to_object_tio(object) : undefined;
}

// Layer colour: the index (negative when the layer is off), or a true colour.
function layerRecord(lib, data, layer) {
  const record = { rec: 'layer', name: layer.name, aci: 7, off: !!layer.off, frozen: !!layer.frozen };
  const tio = objectTio(lib, data, layer.handle);
  const color = tio ? rawValue(lib, tio, 'color') : undefined;
  if (!color) return record;
  if (color.index < 0) record.off = true;
  const index = Math.abs(color.index);
  if (index >= 1 && index <= 255) record.aci = index;
  if (color.method === 0xc2 || ((color.rgb >>> 24) & 0xff) === 0xc2) record.rgb = color.rgb & 0xffffff;
  return record;
}

// The converted fields of texts miss what libredwg keeps only in its raw
// fields: the elevation of TEXT (and HATCH, SOLID), and for ATTRIB also the
// position, height and rotation.
function addRawFields(lib, data, entity) {
  const tio = entityTio(lib, data, entity.handle);
  if (!tio) return;
  const elevation = rawValue(lib, tio, 'elevation');
  if (typeof elevation === 'number') entity.elevation = elevation;
  if (entity.type !== 'ATTRIB') return;
  const position = rawValue(lib, tio, 'ins_pt');
  if (position) entity.startPoint = { x: position.x, y: position.y };
  for (const [field, name] of [['height', 'textHeight'], ['rotation', 'rotation'], ['width_factor', 'xScale'],
    ['generation', 'generationFlag']]) {
    const value = rawValue(lib, tio, field);
    if (typeof value === 'number') entity[name] = value;
  }
}

// Before AC1018 the package drops the last vertex of an old-style polyline:
// the one its last_vertex field names is added back.
function addLastVertex(lib, data, entity) {
  const tio = entityTio(lib, data, entity.handle);
  const ref = tio ? rawValue(lib, tio, 'last_vertex') : undefined;
  const vertexObject = ref ? lib.dwg_ref_object(data, ref) : 0;
  if (!vertexObject) return;
  const vertex = lib.dwg_object_to_entity_tio(vertexObject);
  const point = vertex ? rawValue(lib, vertex, 'point') : undefined;
  if (!point) return;
  const last = entity.vertices[entity.vertices.length - 1];
  if (last && last.x === point.x && last.y === point.y && (last.z ?? 0) === (point.z ?? 0)) return;
  const added = { x: point.x, y: point.y, z: point.z ?? 0, flag: rawValue(lib, vertex, 'flag') ?? 0 };
  if (entity.type === 'POLYLINE2D') {
    added.startWidth = rawValue(lib, vertex, 'start_width') ?? 0;
    added.endWidth = rawValue(lib, vertex, 'end_width') ?? 0;
    added.bulge = rawValue(lib, vertex, 'bulge') ?? 0;
  }
  entity.vertices.push(added);
}

// The spatial filter of an insert: extension dictionary → "ACAD_FILTER" →
// "SPATIAL".
function clipOf(entity, dictionaries, filters) {
  const extension = dictionaries.get(entity.ownerDictionaryHardId);
  const filterDictionary = extension && dictionaries.get(extension.entries.ACAD_FILTER);
  const filter = filterDictionary && filters.get(filterDictionary.entries.SPATIAL);
  if (!filter) return undefined;
  return { vertices: filter.vertices, matrix: filter.matrix, invertBlockMatrix: filter.invertBlockMatrix };
}

function entityRecord(lib, data, context, entity, block) {
  const { xdata, ...fields } = entity;
  delete fields.proxyGraphics;
  const record = { rec: 'ent', block, ...fields };
  if (record.type === 'LWPOLYLINE') {
    const e = record.extrusionDirection;
    if (!e || (e.x === 0 && e.y === 0 && e.z === 0)) record.extrusionDirection = { x: 0, y: 0, z: 1 };
  } else if (record.type === 'TEXT' || record.type === 'HATCH' || record.type === 'SOLID') {
    addRawFields(lib, data, record);
  } else if ((record.type === 'POLYLINE2D' || record.type === 'POLYLINE3D') && context.dropsLastVertex) {
    addLastVertex(lib, data, record);
  } else if (record.type === 'INSERT') {
    record.attribs = (record.attribs ?? []).map(attrib => {
      const { xdata: attribXdata, ...attribFields } = attrib;
      addRawFields(lib, data, attribFields);
      return attribFields;
    });
    const clip = clipOf(record, context.dictionaries, context.filters);
    if (clip) record.clip = clip;
  }
  return record;
}

async function writeDrawing(lib, data, db, version, errors) {
  const context = {
    dropsLastVertex: version < completeVertexVersion,
    dictionaries: new Map((db.objects.DICTIONARY ?? []).map(d => [d.handle, d])),
    filters: new Map((db.objects.SPATIAL_FILTER ?? []).map(f => [f.handle, f]))
  };
  await emit({
    rec: 'header',
    version,
    insunits: db.header.INSUNITS ?? 0,
    codepage: lib.dwg_get_codepage(data),
    errors,
    node: process.version
  });
  for (const layer of db.tables.LAYER.entries) await emit(layerRecord(lib, data, layer));
  for (const style of db.tables.STYLE.entries)
    await emit({ rec: 'style', name: style.name, font: style.font ?? '', bigFont: style.bigFont ?? '' });

  let count = 0;
  const records = db.tables.BLOCK_RECORD.entries;
  const isLayout = name => /^\*(MODEL|PAPER)_SPACE/i.test(name);
  for (const block of records.filter(b => !isLayout(b.name))) {
    const base = block.basePoint ?? { x: 0, y: 0, z: 0 };
    await emit({ rec: 'block', name: block.name, handle: block.handle, base, xref: (block.flags & 0x0c) !== 0 });
    for (const entity of block.entities ?? []) {
      await emit(entityRecord(lib, data, context, entity, block.name));
      ++count;
    }
  }
  const model = records.find(b => /^\*MODEL_SPACE$/i.test(b.name));
  for (const entity of model?.entities ?? []) {
    await emit(entityRecord(lib, data, context, entity, ''));
    ++count;
  }
  await emit({ rec: 'end', entities: count });
}

// The package with its WebAssembly compiled: a function giving a fresh reader
// per drawing. A string when the reader cannot run.
async function loadReader() {
  const major = Number(process.versions.node.split('.')[0]);
  if (major < requiredNodeMajor)
    return `node ${process.versions.node} is too old: the DWG reader needs node ${requiredNodeMajor} or newer`;
  const folder = dirname(fileURLToPath(import.meta.url));
  try {
    const { LibreDwg, createModule } = await import('@mlightcad/libredwg-web');
    const compiled = await WebAssembly.compile(
      readFileSync(join(folder, 'node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.wasm')));
    return async () => {
      const wasm = await createModule({
        // The package awaits what this gives: the exports of the new instance.
        instantiateWasm: (imports, receive) => WebAssembly.instantiate(compiled, imports).then(receive)
      });
      return LibreDwg.createByWasmInstance(wasm);
    };
  } catch (error) {
    return `the DWG reader package cannot be loaded (npm ci in ${folder}): ${error.message}`;
  }
}

// Writes the records of one drawing; the exit code.
async function readDrawing(newReader, path) {
  let bytes;
  try {
    bytes = readFileSync(path);
  } catch (error) {
    return fail(`cannot read ${path}: ${error.message}`, 1);
  }
  const lib = await newReader();
  const wasm = lib.wasmInstance;
  const inputName = '/drawing.dwg';
  let read;
  try {
    wasm.FS.writeFile(inputName, bytes);
    bytes = undefined;
    read = wasm.dwg_read_file(inputName);
    wasm.FS.unlink(inputName);
  } catch (error) {
    return fail(`the drawing cannot be read: ${error.message ?? error}`, 1);
  }
  if (!read || !read.data || read.error >= criticalError)
    return fail(`not a readable DWG drawing (reader error ${read ? read.error : 'none'})`, 1);
  const version = lib.dwg_get_version_type(read.data).hdr;
  let db;
  try {
    db = lib.convert(read.data);
  } catch (error) {
    return fail(`the drawing cannot be converted: ${error.message ?? error}`, 1);
  }
  await writeDrawing(lib, read.data, db, version, read.error);
  await flush();
  return 0;
}

async function serve(newReader) {
  for await (const line of createInterface({ input: process.stdin, crlfDelay: Infinity })) {
    let drawing;
    try {
      drawing = JSON.parse(line).drawing;
    } catch {
      drawing = undefined;
    }
    const code = typeof drawing === 'string' ? await readDrawing(newReader, drawing) : await fail(usage, 3);
    await emit({ rec: 'done', code });
    await flush();
  }
}

async function main() {
  const args = process.argv.slice(2);
  if (args.length === 1 && (args[0] === '--help' || args[0] === '-h')) {
    process.stdout.write(usage + '\n');
    return 0;
  }
  const serving = args.length === 1 && args[0] === '--serve';
  if (args.length !== 1 || (args[0].startsWith('-') && !serving)) {
    process.stderr.write(usage + '\n');
    return 3;
  }
  const newReader = await loadReader();
  if (typeof newReader === 'string') return fail(newReader, 2);
  if (!serving) return readDrawing(newReader, args[0]);
  await serve(newReader);
  return 0;
}

process.exitCode = await main();
