// The parts recordFigures.mjs uses, loaded as one module graph so that they share
// the page's one repository.
export { compareRecords } from "../interface/data/recordOrder";
export { replaceRepository } from "../interface/data/getRepository";
export { MemoryStore } from "../interface/data/memoryStore";
export { buildExportDocument, exportDocumentOf } from "../interface/exchange/exportDocument";
export { searchRecords } from "../interface/kb/search";
export { notebook, wellUsedNotebook } from "./notebook";
